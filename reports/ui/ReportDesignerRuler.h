#pragma once

#include <QWidget>

class ReportDesignerCanvas;

// A ruler in millimetres along the canvas: 0 at the paper's edge, a mark
// every millimetre, longer ones every 5 mm and a number every centimetre.
class ReportDesignerRuler : public QWidget {
    Q_OBJECT

public:
    ReportDesignerRuler(Qt::Orientation orientation, ReportDesignerCanvas *canvas, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation orientation;
    ReportDesignerCanvas *canvas;
};
