#pragma once

#include "reports/PreparedReport.h"

class ReportPage;

// A design page as the page renderer draws it: every band's objects at their
// place on the paper, texts with their expressions unevaluated, bar codes
// with a sample value when their content is an expression, pictures from
// their embedded bytes or file. Page 0 of the result is the design page; it
// is at least as tall as the paper and as tall as its lowest band.
PreparedReport designPageImage(const ReportPage &page);
