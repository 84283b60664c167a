#pragma once

#include <QList>
#include <QString>

// The pages named by a page list such as "1,3,5-12" (1-based), limited to
// 1..pageCount, in ascending order without repeats. Blanks are ignored; an
// empty list means all pages; "7-" runs to the last page. *ok is false when
// the text holds something that is not a page or range (then no page is given).
QList<int> parsePageList(const QString &text, int pageCount, bool *ok = nullptr);
