#pragma once

// The layout step: walks a report's rows and bands and places them on pages.

#include "platform/report/Document.h"

namespace report {

struct LayoutOptions {
    // The moment the date texts show; invalid: now.
    QDateTime printDateTime;
};

// Runs the report's hooks as the layout reaches each band and printable, so one call produces
// the document the hooks shape. Throws ReportError (or what a hook throws).
Document layOut(Report& report, const LayoutOptions& options = {});

} // namespace report
