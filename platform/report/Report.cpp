#include "platform/report/Report.h"

#include <algorithm>

namespace report {

void PageSetup::setPaper(PaperSize paper) {
    paper_ = paper;
    switch (paper) {
    case PaperSize::A4:
        widthMm_ = 210, heightMm_ = 297;
        break;
    case PaperSize::A3:
        widthMm_ = 297, heightMm_ = 420;
        break;
    case PaperSize::A5:
        widthMm_ = 148, heightMm_ = 210;
        break;
    case PaperSize::Letter:
        widthMm_ = 215.9, heightMm_ = 279.4;
        break;
    case PaperSize::Legal:
        widthMm_ = 215.9, heightMm_ = 355.6;
        break;
    case PaperSize::Custom:
        break;
    }
}

void PageSetup::setCustomPaper(double widthMm, double heightMm) {
    if (widthMm <= 0 || heightMm <= 0) throw ReportError("Tamanho de papel inválido");
    paper_ = PaperSize::Custom;
    widthMm_ = widthMm, heightMm_ = heightMm;
}

double PageSetup::pageWidth() const {
    return mm(orientation == Orientation::Portrait ? widthMm_ : heightMm_);
}
double PageSetup::pageHeight() const {
    return mm(orientation == Orientation::Portrait ? heightMm_ : widthMm_);
}

Value Calc::value() const {
    return kind == CalcKind::Sum ? Value::number(sum_) : Value::integer(count_);
}

SubReport::SubReport() : report_(std::make_unique<Report>("SubRelatorio")) {
    report_->holder_ = this;
}
SubReport::~SubReport() = default;

Band::Band(Report& report, BandKind kind) : report_(&report), kind_(kind) {}

double Band::width() const {
    if (auto* holder = report_->holder(); holder && holder->kind == SubReportKind::Child) return holder->width;
    return report_->page.printableWidth();
}

double Band::nextLeft() const {
    if (printables_.empty()) return 1;
    double r = 0;
    for (auto& p : printables_)
        r = std::max(r, p->right());
    return r + 10;
}

bool Band::remove(const Printable& printable) {
    auto it = std::find_if(printables_.begin(), printables_.end(), [&](auto& p) { return p.get() == &printable; });
    if (it == printables_.end()) return false;
    printables_.erase(it);
    return true;
}

Printable* Band::find(std::string_view name) const {
    for (auto& p : printables_) {
        if (p->name == name) return p.get();
        if (auto* sub = dynamic_cast<SubReport*>(p.get()))
            if (auto* found = sub->report().find(name)) return found;
    }
    return nullptr;
}

Group::Group(Report& report, std::string f)
    : field(std::move(f)), header_(report, BandKind::GroupHeader), footer_(report, BandKind::GroupFooter) {}

Report::Report(std::string n) : name(std::move(n)) {}
Report::~Report() = default;

Group& Report::addGroup(std::string field) {
    groups_.push_back(std::make_unique<Group>(*this, std::move(field)));
    return *groups_.back();
}

std::vector<Band*> Report::bands() const {
    std::vector<Band*> out;
    auto push = [&](Band* b) {
        if (b) out.push_back(b);
    };
    push(title_.get());
    push(pageHeader_.get());
    push(columnHeader_.get());
    for (auto& g : groups_)
        push(&g->header());
    push(detail_.get());
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        push(&(*it)->footer());
    push(summary_.get());
    push(pageFooter_.get());
    return out;
}

Printable* Report::find(std::string_view name) const {
    for (Band* b : bands())
        if (auto* p = b->find(name)) return p;
    return nullptr;
}

} // namespace report
