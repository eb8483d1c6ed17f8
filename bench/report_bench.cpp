// A 2,000-page grouped listing: rows built in memory, laid out into pages, written to one PDF.
// Prints the time of each step and the peak memory of the process.
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"

#include "tests/platform/report/SampleReport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int targetPages = argc > 1 ? std::atoi(argv[1]) : 2000;

    // Rows per region for the page count asked, measured on a small run of the same report.
    auto probeRows = reportsample::salesRows(200);
    auto probe = reportsample::salesReport(*probeRows);
    int probePages = report::layOut(*probe).pageCount();
    int perRegion = static_cast<int>(std::ceil(200.0 * targetPages / probePages));

    // Group headers and footers make pages grow a little less than linearly: one more try at most.
    std::unique_ptr<report::MemoryRows> rows;
    report::Document doc;
    double buildTime = 0, layoutTime = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        doc = {};
        rows.reset();
        auto t0 = std::chrono::steady_clock::now();
        rows = reportsample::salesRows(perRegion);
        buildTime = seconds(t0);
        auto rep = reportsample::salesReport(*rows);
        auto t1 = std::chrono::steady_clock::now();
        doc = report::layOut(*rep);
        layoutTime = seconds(t1);
        if (doc.pageCount() >= targetPages) break;
        perRegion = static_cast<int>(std::ceil(1.0 * perRegion * targetPages / doc.pageCount())) + 1;
    }
    long afterLayout = peakKb();

    QTemporaryDir dir;
    std::string path = dir.filePath("report_bench.pdf").toStdString();
    auto t2 = std::chrono::steady_clock::now();
    report::writePdf(doc, path);
    double pdfTime = seconds(t2);

    std::size_t items = 0;
    for (auto& p : doc.pages)
        items += p.items.size();
    std::printf("rows:            %zu (%d per region)\n", rows->size(), perRegion);
    std::printf("pages:           %d (%zu items of %zu bytes each, before their texts)\n", doc.pageCount(), items,
                sizeof(report::Item));
    std::printf("rows built:      %.3f s\n", buildTime);
    std::printf("layout:          %.3f s (%.2f ms per page)\n", layoutTime, 1000 * layoutTime / doc.pageCount());
    std::printf("pdf written:     %.3f s (%.2f ms per page), %.1f MB\n", pdfTime, 1000 * pdfTime / doc.pageCount(),
                QFileInfo(QString::fromStdString(path)).size() / 1e6);
    std::printf("total:           %.3f s\n", layoutTime + pdfTime);
    std::printf("peak memory:     %.1f MB after layout, %.1f MB at the end (ru_maxrss)\n", afterLayout / 1024.0,
                peakKb() / 1024.0);
    return 0;
}
