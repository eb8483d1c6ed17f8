#pragma once
// A sales listing grouped by region, the kind of report the system prints: page header with the
// title and the company, a silver column header, one group per region with its total, a grand
// total, and the footer with the maker line, the emission date and "Página X de Y".
#include "platform/report/Report.h"

#include <memory>

namespace reportsample {

// `perRegion` invoices in each of five regions, values with cents that binary floats cannot hold.
std::unique_ptr<report::MemoryRows> salesRows(int perRegion);
std::unique_ptr<report::Report> salesReport(report::RowSource& rows);

} // namespace reportsample
