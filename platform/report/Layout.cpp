#include "platform/report/Layout.h"

#include "platform/report/Fonts.h"

#include "platform/text/Format.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace report {

namespace {

constexpr double epsilon = 0.01;

// A text whose value is known only once the page is placed (page number) or the document is
// complete (page count).
struct Deferred {
    std::size_t item;
    SystemKind kind;
    std::string prefix, pageOfPages;
};

// A band, or part of one, evaluated: items relative to its top-left corner.
struct Block {
    std::vector<Item> items;
    std::vector<Deferred> deferred;
    double height = 0;
    double xOffset = 0;
};

struct Fixup {
    std::size_t page, item;
    SystemKind kind;
    std::string prefix, pageOfPages;
};

std::string replaceAll(std::string text, std::string_view from, const std::string& to) {
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

std::string pageOfPagesText(const std::string& pattern, int page, int count) {
    return replaceAll(replaceAll(pattern, "%1", std::to_string(page)), "%2", std::to_string(count));
}

} // namespace

class Engine {
public:
    Engine(Report& root, const LayoutOptions& options)
        : root_(root), now_(options.printDateTime.isValid() ? options.printDateTime : QDateTime::currentDateTime()) {}

    Document run() {
        ensureFonts();
        doc_.title = root_.documentTitle.empty() ? root_.name : root_.documentTitle;
        owners_.push_back(&root_);
        generate(root_, 0, true);
        if (open_)
            finishPage(true);
        else if (doc_.pages.empty() && hasAnything_) {
            // A report printed also when empty still shows its page header and footer.
            startPage();
            finishPage(true);
        }
        for (auto& f : fixups_) {
            Item& item = doc_.pages[f.page].items[f.item];
            int count = doc_.pageCount();
            item.text = f.kind == SystemKind::PageCount
                            ? f.prefix + std::to_string(count)
                            : f.prefix + pageOfPagesText(f.pageOfPages, static_cast<int>(f.page) + 1, count);
            item.clip = !fitsWithin(*item.font, item.text, item.rect.width());
        }
        return std::move(doc_);
    }

private:
    // ---- generation -------------------------------------------------------------------------

    void generate(Report& r, double xOff, bool main) {
        r.printDateTime_ = now_;
        r.absolutePageNo_ = currentPageNo();
        if (r.beforePrint) r.beforePrint(r);

        std::vector<Calc*> calcs = calcsOf(r);
        for (Calc* c : calcs)
            c->reset();

        RowSource* src = r.data;
        // The rows are handed back also when a hook or a field fails half-way.
        struct Done {
            RowSource* src;
            ~Done() {
                try {
                    if (src) src->finished();
                } catch (...) {
                    // the failure already travelling is the one to report
                }
            }
        } done{src};
        bool hasRows = false;
        if (src) {
            src->first();
            hasRows = !src->eof();
        }
        if (src && !hasRows && !r.printIfEmpty) return;
        if (main) hasAnything_ = true;

        if (isPageOwner(r)) {
            // The first page brings the page header, the title and then the column header.
            Band* t = r.titleBand();
            bool withTitle = t && t->visible;
            startPage(!withTitle);
            if (withTitle) {
                printBand(*t, xOff);
                Band* ch = r.columnHeaderBand();
                if (ch && ch->visible && open_ && pageInOwner_[&r] == 1) {
                    ensurePage();
                    placeAtTop(*ch);
                    bodyTop_ = y_;
                }
            }
        } else {
            // A child's column header prints once above its rows; a page owner's at every page top.
            if (auto* t = r.titleBand()) printBand(*t, xOff);
            if (auto* ch = r.columnHeaderBand()) printBand(*ch, xOff);
        }

        if (src && hasRows) {
            // Footers print while their group's last row is current (a row source stays on its last
            // row at the end), so their data texts show that row, as the report library did.
            const auto& groups = r.groups();
            std::size_t n = groups.size();
            std::vector<std::string> cur(n), next(n);
            for (std::size_t i = 0; i < n; ++i)
                cur[i] = groupKey(*groups[i], *src);
            std::size_t level = 0; // the outermost group that starts with the current row
            std::size_t openCount = 0;
            bool firstRow = true;
            for (;;) {
                for (std::size_t i = level; i < n; ++i) {
                    Group& g = *groups[i];
                    for (Calc* c : calcs)
                        if (c->resetGroup == &g) c->reset();
                    if (g.newPageBefore && !firstRow) breakPageIfUsed();
                    if (g.keepTogether && !buffering_) {
                        buffering_ = true;
                        bufferGroup_ = &g;
                        buffer_.clear();
                    }
                    printBand(g.header(), xOff);
                    openGroups_.push_back({&g, xOff});
                    openCount = i + 1;
                }
                accumulate(calcs, *src);
                if (auto* d = r.detailBand()) printBand(*d, xOff);
                firstRow = false;
                src->next();
                if (src->eof()) {
                    closeGroups(r, 0, openCount, xOff);
                    break;
                }
                level = n;
                for (std::size_t i = 0; i < n; ++i)
                    next[i] = groupKey(*groups[i], *src);
                for (std::size_t i = 0; i < n; ++i)
                    if (next[i] != cur[i]) {
                        level = i;
                        break;
                    }
                if (level < n) {
                    src->prior();
                    closeGroups(r, level, openCount, xOff);
                    src->next();
                }
                std::swap(cur, next);
            }
        }

        if (auto* s = r.summaryBand()) printBand(*s, xOff);
        done.src = nullptr;
        if (src) src->finished();
        if (r.afterPrint) r.afterPrint(r);
    }

    void closeGroups(Report& r, std::size_t level, std::size_t& openCount, double xOff) {
        const auto& groups = r.groups();
        while (openCount > level) {
            Group& g = *groups[openCount - 1];
            printBand(g.footer(), xOff);
            if (!openGroups_.empty()) openGroups_.pop_back();
            if (buffering_ && bufferGroup_ == &g) flushBuffer();
            --openCount;
        }
    }

    std::string groupKey(Group& g, RowSource& src) {
        if (g.key) return g.key();
        Value v = src.value(g.field);
        if (v.kind() != Value::Kind::Number) return v.raw();
        // 1.5 and 1.50 are one group: numbers compare by value, not by the scale they came with.
        std::string t = v.raw();
        if (t.find('.') != std::string::npos) {
            t.erase(t.find_last_not_of('0') + 1);
            if (t.back() == '.') t.pop_back();
        }
        return t == "-0" ? "0" : t;
    }

    static void collectCalcs(Band& b, std::vector<Calc*>& out) {
        for (auto& p : b.printables())
            if (auto* c = dynamic_cast<Calc*>(p.get())) out.push_back(c);
    }

    std::vector<Calc*> calcsOf(Report& r) {
        std::vector<Calc*> out;
        for (Band* b : r.bands())
            collectCalcs(*b, out);
        return out;
    }

    void accumulate(const std::vector<Calc*>& calcs, RowSource& src) {
        for (Calc* c : calcs) {
            if (c->kind == CalcKind::Count) {
                ++c->count_;
                continue;
            }
            RowSource& from = c->source ? *c->source : src;
            Value v = from.value(c->field);
            if (v.isNull()) continue;
            if (!isDecimalText(v.raw()))
                throw ReportError(c->name + ": o campo \"" + c->field + "\" não é numérico (\"" + v.raw() + "\")");
            c->sum_ = addDecimal(c->sum_, v.raw());
            ++c->count_;
        }
    }

    bool isPageOwner(const Report& r) const { return std::find(owners_.begin(), owners_.end(), &r) != owners_.end(); }

    // ---- bands ------------------------------------------------------------------------------

    void printBand(Band& b, double xOff) {
        if (!b.visible) return;
        if (b.beforePrint) b.beforePrint(b);
        if (!b.visible) return;
        if (b.newPageBefore) breakPageIfUsed();

        std::vector<SubReport*> subs;
        for (auto& p : b.printables())
            if (auto* s = dynamic_cast<SubReport*>(p.get()); s && s->visible) subs.push_back(s);
        if (subs.empty()) {
            place(evaluate(b, 0, b.height, xOff));
        } else {
            std::stable_sort(subs.begin(), subs.end(), [](auto* a, auto* c) { return a->top < c->top; });
            double cursor = 0;
            for (SubReport* s : subs) {
                if (s->top > cursor) place(evaluate(b, cursor, s->top, xOff));
                if (s->kind == SubReportKind::Section)
                    generateSection(*s);
                else
                    generate(s->report(), xOff + s->left, false);
                cursor = std::max(cursor, s->bottom());
            }
            if (b.height > cursor) place(evaluate(b, cursor, b.height, xOff));
        }
        if (b.afterPrint) b.afterPrint(b);
    }

    void generateSection(SubReport& s) {
        if (buffering_) flushBuffer();
        if (open_) {
            if (bodyUsed())
                finishPage(false);
            else
                discardPage();
        }
        owners_.push_back(&s.report());
        pageInOwner_[&s.report()] = 0;
        generate(s.report(), 0, false);
        if (open_) finishPage(false);
        owners_.pop_back();
    }

    // The band's printables whose tops lie in [from, to), as a block of height to - from, plus
    // what memos add to it.
    Block evaluate(Band& b, double from, double to, double xOff) {
        Block blk;
        blk.xOffset = xOff;
        struct Growth {
            double left, right, top, bottom, grow;
        };
        std::vector<Growth> growths;
        struct Placed {
            std::size_t first, last; // item indexes
            double left, right, top, bottom;
            bool stretch;
        };
        std::vector<Placed> placed;
        double bandWidth = b.width();

        for (auto& owned : b.printables()) {
            Printable& p = *owned;
            if (p.top < from - epsilon || p.top >= to - epsilon) continue;
            if (dynamic_cast<SubReport*>(&p)) continue;
            if (p.beforePrint) p.beforePrint(p);
            if (!p.visible) continue;
            std::size_t first = blk.items.size();
            double top = p.top - from;
            double grow = 0;

            if (auto* t = dynamic_cast<TextPrintable*>(&p)) {
                if (auto* memo = dynamic_cast<Memo*>(t)) {
                    std::string text =
                        memo->field.empty() ? memo->text : plainText(rowValue(memo->source, memo->field, b));
                    if (memo->onGetText) memo->onGetText(text);
                    std::vector<std::string> lines;
                    if (!text.empty()) lines = wrapText(memo->font, text, memo->width);
                    double ls = lineSpacing(memo->font);
                    double needed = ls * static_cast<double>(lines.size());
                    if (!memo->transparent)
                        blk.items.push_back(
                            backgroundItem(*memo, top, memo->stretch ? std::max(memo->height, needed) : memo->height));
                    for (std::size_t i = 0; i < lines.size(); ++i) {
                        double lineTop = top + ls * static_cast<double>(i);
                        if (!memo->stretch && lineTop + ls > top + memo->height + epsilon) break;
                        Item it = textItem(*memo, lines[i], QRectF(memo->left, lineTop, memo->width, ls));
                        blk.items.push_back(std::move(it));
                    }
                    if (memo->stretch && needed > memo->height) grow = needed - memo->height;
                } else {
                    std::optional<SystemKind> deferredKind;
                    std::string text = textOf(*t, b, deferredKind);
                    if (t->onGetText) t->onGetText(text);
                    QRectF r(t->left, top, t->width, t->height);
                    if (t->autoSize) {
                        double w = textWidth(t->font, text);
                        if (t->alignment == Alignment::Right)
                            r.setLeft(r.right() - w);
                        else if (t->alignment == Alignment::Center)
                            r.adjust((r.width() - w) / 2, 0, -(r.width() - w) / 2, 0);
                        else
                            r.setWidth(w);
                    }
                    if (t->alignToBand) {
                        double w = r.width();
                        if (t->alignment == Alignment::Right)
                            r.moveLeft(bandWidth - w);
                        else if (t->alignment == Alignment::Center)
                            r.moveLeft((bandWidth - w) / 2);
                        else
                            r.moveLeft(0);
                    }
                    Item it = textItem(*t, text, r);
                    if (!t->transparent) it.background = packColor(t->background);
                    it.clip = !t->autoSize && !text.empty() && !fitsWithin(t->font, text, r.width());
                    blk.items.push_back(std::move(it));
                    if (deferredKind) {
                        auto* sys = static_cast<SystemData*>(t);
                        blk.deferred.push_back({blk.items.size() - 1, *deferredKind, sys->prefix, sys->pageOfPages});
                    }
                }
            } else if (auto* img = dynamic_cast<Image*>(&p)) {
                Item it;
                it.kind = Item::Kind::Image;
                it.name = p.name;
                it.rect = QRectF(p.left, top, p.width, p.height);
                if (!img->field.empty()) {
                    std::string bytes = rowValue(img->source, img->field, b).raw();
                    it.image =
                        QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
                } else {
                    it.image = img->image;
                }
                it.keepAspect = img->keepAspect, it.stretch = img->stretch, it.center = img->center;
                if (!it.image.isNull()) blk.items.push_back(std::move(it));
            } else if (auto* line = dynamic_cast<Line*>(&p)) {
                Item it;
                it.kind = Item::Kind::Line;
                it.name = p.name;
                it.penWidth = static_cast<float>(line->penWidth);
                it.pen = packColor(line->color);
                double l = p.left, r = p.right(), t = top, bt = top + p.height;
                switch (line->kind) {
                case LineKind::Top:
                    it.rect = QRectF(QPointF(l, t), QPointF(r, t));
                    break;
                case LineKind::Bottom:
                    it.rect = QRectF(QPointF(l, bt), QPointF(r, bt));
                    break;
                case LineKind::Left:
                    it.rect = QRectF(QPointF(l, t), QPointF(l, bt));
                    break;
                case LineKind::Right:
                    it.rect = QRectF(QPointF(r, t), QPointF(r, bt));
                    break;
                }
                blk.items.push_back(std::move(it));
            } else if (auto* shape = dynamic_cast<Shape*>(&p)) {
                Item it;
                it.kind = shape->kind == ShapeKind::Ellipse     ? Item::Kind::Ellipse
                          : shape->kind == ShapeKind::RoundRect ? Item::Kind::RoundRect
                                                                : Item::Kind::Rect;
                it.name = p.name;
                it.rect = QRectF(p.left, top, p.width, p.height);
                it.penWidth = static_cast<float>(shape->penWidth);
                it.pen = packColor(shape->color);
                it.brush = packColor(shape->brush);
                blk.items.push_back(std::move(it));
            }
            placed.push_back({first, blk.items.size(), p.left, p.right(), top, top + p.height, p.stretchWithBand});
            if (grow > 0) growths.push_back({p.left, p.right(), top, top + p.height, grow});
        }

        // What lies below a growing memo (under its width) moves down by its growth; memos side by
        // side do not add up; the band grows by the longest chain.
        std::sort(growths.begin(), growths.end(), [](auto& a, auto& c) { return a.top < c.top; });
        auto under = [](const Growth& g, double left, double right, double top) {
            return g.bottom <= top + epsilon && left < g.right - epsilon && right > g.left + epsilon;
        };
        std::vector<double> chain(growths.size(), 0);
        for (std::size_t i = 0; i < growths.size(); ++i) {
            double base = 0;
            for (std::size_t j = 0; j < i; ++j)
                if (under(growths[j], growths[i].left, growths[i].right, growths[i].top))
                    base = std::max(base, chain[j]);
            chain[i] = base + growths[i].grow;
        }
        auto shiftAt = [&](double left, double right, double top) {
            double best = 0;
            for (std::size_t i = 0; i < growths.size(); ++i)
                if (under(growths[i], left, right, top)) best = std::max(best, chain[i]);
            return best;
        };
        double height = to - from;
        double bandShift = 0;
        for (double c : chain)
            bandShift = std::max(bandShift, c);
        if (!growths.empty()) {
            for (auto& pl : placed) {
                double s = shiftAt(pl.left, pl.right, pl.top);
                for (std::size_t i = pl.first; i < pl.last; ++i) {
                    Item& it = blk.items[i];
                    it.rect.translate(0, s);
                    if (pl.stretch && pl.bottom >= height - epsilon)
                        it.rect.setBottom(it.rect.bottom() + bandShift - s);
                }
            }
        }
        height += bandShift;
        blk.height = height;

        // Background under everything, frame over it.
        if (b.background.isValid()) {
            Item bg;
            bg.kind = Item::Kind::Rect;
            bg.name = "band";
            bg.rect = QRectF(0, 0, bandWidth, height);
            bg.pen = 0;
            bg.brush = packColor(b.background);
            blk.items.insert(blk.items.begin(), std::move(bg));
            for (auto& d : blk.deferred)
                ++d.item;
        }
        auto frameLine = [&](QPointF a, QPointF c) {
            Item it;
            it.kind = Item::Kind::Line;
            it.name = "frame";
            it.rect = QRectF(a, c);
            it.penWidth = static_cast<float>(b.frame.penWidth);
            it.pen = packColor(b.frame.color);
            blk.items.push_back(std::move(it));
        };
        if (b.frame.top) frameLine({0, 0}, {bandWidth, 0});
        if (b.frame.bottom) frameLine({0, height}, {bandWidth, height});
        if (b.frame.left) frameLine({0, 0}, {0, height});
        if (b.frame.right) frameLine({bandWidth, 0}, {bandWidth, height});
        return blk;
    }

    Value rowValue(RowSource* own, const std::string& field, Band& b) {
        RowSource* src = own ? own : b.report().data;
        if (!src) throw ReportError(b.report().name + ": o campo \"" + field + "\" não tem dados ligados");
        return src->value(field);
    }

    std::string textOf(TextPrintable& t, Band& b, std::optional<SystemKind>& deferred) {
        if (auto* l = dynamic_cast<Label*>(&t)) return l->caption;
        if (auto* d = dynamic_cast<DataText*>(&t)) {
            Value v = rowValue(d->source, d->field, b);
            return d->format ? d->format(v) : plainText(v);
        }
        if (auto* c = dynamic_cast<Calc*>(&t)) return c->format ? c->format(c->value()) : plainText(c->value());
        if (auto* s = dynamic_cast<SystemData*>(&t)) {
            auto dt = [&](const char* standard) {
                QDate d = now_.date();
                QTime t = now_.time();
                auto when = text::makeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
                return s->prefix + text::FormatDateTime(s->dateFormat.empty() ? standard : s->dateFormat, when);
            };
            switch (s->kind) {
            case SystemKind::Date:
                return dt("dd/mm/yyyy");
            case SystemKind::Time:
                return dt("hh:nn:ss");
            case SystemKind::DateTime:
                return dt("dd/mm/yyyy hh:nn:ss");
            case SystemKind::PageNumber:
            case SystemKind::PageCount:
            case SystemKind::PageOfPages:
                deferred = s->kind;
                return s->prefix;
            }
        }
        return {};
    }

    // One shared copy per distinct font: a long report has few fonts and very many texts.
    std::shared_ptr<const Font> shared(const Font& font) {
        if (lastFont_ && *lastFont_ == font) return lastFont_;
        for (auto& f : fonts_)
            if (*f == font) return lastFont_ = f;
        fonts_.push_back(std::make_shared<const Font>(font));
        return lastFont_ = fonts_.back();
    }

    Item textItem(const TextPrintable& t, std::string text, QRectF rect) {
        Item it;
        it.kind = Item::Kind::Text;
        it.name = t.name;
        it.text = std::move(text);
        it.font = shared(t.font);
        it.alignment = t.alignment;
        it.rect = rect;
        return it;
    }

    static Item backgroundItem(const TextPrintable& t, double top, double height) {
        Item it;
        it.kind = Item::Kind::Rect;
        it.name = t.name;
        it.rect = QRectF(t.left, top, t.width, height);
        it.pen = 0;
        it.brush = packColor(t.background);
        return it;
    }

    // ---- pages ------------------------------------------------------------------------------

    Report& owner() { return *owners_.back(); }
    int currentPageNo() const { return open_ ? doc_.pageCount() : doc_.pageCount() + 1; }
    bool bodyUsed() const { return open_ && y_ > bodyTop_ + epsilon; }

    void setPageNo(int n) {
        for (Report* r : allReports(root_))
            r->absolutePageNo_ = n;
    }

    static std::vector<Report*> allReports(Report& r) {
        std::vector<Report*> out{&r};
        for (Band* b : r.bands())
            for (auto& p : b->printables())
                if (auto* s = dynamic_cast<SubReport*>(p.get())) {
                    auto inner = allReports(s->report());
                    out.insert(out.end(), inner.begin(), inner.end());
                }
        return out;
    }

    void startPage(bool columnHeader = true) {
        Report& o = owner();
        Page page;
        page.width = o.page.pageWidth();
        page.height = o.page.pageHeight();
        page.orientation = o.page.orientation;
        doc_.pages.push_back(std::move(page));
        open_ = true;
        pageInOwner_[&o] += 1;
        setPageNo(doc_.pageCount());
        left_ = mm(o.page.margins.left);
        y_ = mm(o.page.margins.top);
        Band* footer = o.pageFooterBand();
        bodyBottom_ =
            o.page.pageHeight() - mm(o.page.margins.bottom) - (footer && footer->visible ? footer->height : 0);
        bodyTop_ = y_;
        bool first = pageInOwner_[&o] == 1;
        if (Band* h = o.pageHeaderBand(); h && h->visible && (!first || h->printOnFirstPage)) placeAtTop(*h);
        if (Band* ch = o.columnHeaderBand(); ch && ch->visible && columnHeader) placeAtTop(*ch);
        for (auto& og : openGroups_)
            if (og.group->reprintHeader && &og.group->header().report() == &o) placeAtTop(og.group->header(), og.xOff);
        bodyTop_ = y_;
        if (bodyBottom_ - bodyTop_ < 1)
            throw ReportError(o.name + ": o cabeçalho e o rodapé da página não deixam espaço para o conteúdo");
    }

    void placeAtTop(Band& b, double xOff = 0) {
        if (b.beforePrint) b.beforePrint(b);
        if (!b.visible) return;
        Block blk = evaluate(b, 0, b.height, xOff);
        put(blk, y_);
        y_ += blk.height;
        if (b.afterPrint) b.afterPrint(b);
    }

    void finishPage(bool last) {
        Report& o = owner();
        if (Band* f = o.pageFooterBand(); f && f->visible && (!last || f->printOnLastPage)) {
            bool first = pageInOwner_[&o] == 1;
            if (!first || f->printOnFirstPage) {
                if (f->beforePrint) f->beforePrint(*f);
                if (f->visible) {
                    Block blk = evaluate(*f, 0, f->height, 0);
                    put(blk, o.page.pageHeight() - mm(o.page.margins.bottom) - blk.height);
                    if (f->afterPrint) f->afterPrint(*f);
                }
            }
        }
        open_ = false;
    }

    void discardPage() {
        std::size_t index = doc_.pages.size() - 1;
        std::erase_if(fixups_, [&](const Fixup& f) { return f.page == index; });
        doc_.pages.pop_back();
        pageInOwner_[&owner()] -= 1;
        open_ = false;
    }

    void breakPage() {
        if (open_) finishPage(false);
    }

    void breakPageIfUsed() {
        if (buffering_) flushBuffer();
        if (bodyUsed()) breakPage();
    }

    void ensurePage() {
        if (!open_) startPage();
    }

    // Moves a block's items onto the current page at height y (the block is spent).
    void put(Block& blk, double y) {
        Page& page = doc_.pages.back();
        std::size_t base = page.items.size();
        for (Item& it : blk.items) {
            it.rect.translate(left_ + blk.xOffset, y);
            page.items.push_back(std::move(it));
        }
        for (const Deferred& d : blk.deferred) {
            Item& it = page.items[base + d.item];
            if (d.kind == SystemKind::PageNumber)
                it.text = d.prefix + std::to_string(doc_.pageCount());
            else
                fixups_.push_back({doc_.pages.size() - 1, base + d.item, d.kind, d.prefix, d.pageOfPages});
        }
    }

    void place(Block blk) {
        if (buffering_) {
            buffer_.push_back(std::move(blk));
            return;
        }
        ensurePage();
        if (blk.height > bodyBottom_ - y_ + epsilon && bodyUsed()) {
            breakPage();
            ensurePage();
        }
        // Taller than a whole page: cut between items and carry the rest over.
        while (blk.height > bodyBottom_ - y_ + epsilon) {
            double room = bodyBottom_ - y_;
            double cut = room;
            for (auto& it : blk.items)
                if (it.kind == Item::Kind::Text && it.rect.top() < cut && it.rect.bottom() > cut + epsilon)
                    cut = std::min(cut, it.rect.top());
            if (cut <= epsilon) cut = room; // nothing fits: cut anyway rather than loop
            Block here, rest;
            here.xOffset = rest.xOffset = blk.xOffset;
            here.height = cut;
            rest.height = blk.height - cut;
            for (std::size_t i = 0; i < blk.items.size(); ++i) {
                Item& it = blk.items[i];
                bool stays = it.rect.top() < cut - epsilon;
                // Backgrounds and vertical rules across the cut go on, cut, on the next page.
                bool divisible = it.kind == Item::Kind::Rect || it.kind == Item::Kind::Line;
                if (stays && divisible && it.rect.bottom() > cut + epsilon) {
                    Item cont = it;
                    cont.rect.setTop(0);
                    cont.rect.setBottom(it.rect.bottom() - cut);
                    it.rect.setBottom(cut);
                    rest.items.push_back(std::move(cont));
                }
                Block& target = stays ? here : rest;
                for (auto& d : blk.deferred)
                    if (d.item == i) target.deferred.push_back({target.items.size(), d.kind, d.prefix, d.pageOfPages});
                if (!stays) it.rect.translate(0, -cut);
                target.items.push_back(std::move(it));
            }
            put(here, y_);
            y_ += here.height;
            breakPage();
            ensurePage();
            blk = std::move(rest);
        }
        put(blk, y_);
        y_ += blk.height;
    }

    void flushBuffer() {
        buffering_ = false;
        bufferGroup_ = nullptr;
        std::vector<Block> blocks = std::move(buffer_);
        buffer_.clear();
        double total = 0;
        for (auto& b : blocks)
            total += b.height;
        ensurePage();
        if (total > bodyBottom_ - y_ + epsilon && bodyUsed() && total <= bodyBottom_ - bodyTop_ + epsilon) {
            breakPage();
            ensurePage();
        }
        for (auto& b : blocks)
            place(std::move(b));
    }

    struct OpenGroup {
        Group* group;
        double xOff;
    };

    Report& root_;
    QDateTime now_;
    Document doc_;
    std::vector<Report*> owners_;
    std::map<Report*, int> pageInOwner_;
    std::vector<Fixup> fixups_;
    std::vector<OpenGroup> openGroups_;
    bool open_ = false;
    bool hasAnything_ = false;
    double y_ = 0, left_ = 0, bodyTop_ = 0, bodyBottom_ = 0;
    std::vector<std::shared_ptr<const Font>> fonts_;
    std::shared_ptr<const Font> lastFont_;
    bool buffering_ = false;
    Group* bufferGroup_ = nullptr;
    std::vector<Block> buffer_;
};

Document layOut(Report& report, const LayoutOptions& options) {
    return Engine(report, options).run();
}

} // namespace report
