#include "platform/report/Viewer.h"

#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace report {

Viewer::Viewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

Viewer::~Viewer() = default;

void Viewer::generate() {
    if (!report_) return;
    setStatus("Gerando o relatório...");
    try {
        setDocument(layOut(*report_));
    } catch (...) {
        setStatus("Erro ao gerar o relatório");
        throw;
    }
}

void Viewer::setDocument(Document document) {
    document_ = std::move(document);
    cache_ = QImage();
    cachePage_ = 0;
    page_ = document_.pages.empty() ? 0 : 1;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    pageChanged();
}

void Viewer::gotoPage(int page) {
    if (document_.pages.empty()) return;
    page = std::clamp(page, 1, pageCount());
    if (page == page_) return;
    page_ = page;
    updateScrollBars();
    pageChanged();
}

void Viewer::pageChanged() {
    viewport()->update();
    setStatus(page_ == 0 ? QString("Nenhuma página") : QString("Página %1 de %2").arg(page_).arg(pageCount()));
    if (onPageChange) onPageChange(page_);
}

void Viewer::setStatus(const QString& text) {
    status_ = text;
    if (onStatusChange) onStatusChange(status_);
}

void Viewer::setZoom(ZoomMode mode, int percent) {
    zoomMode_ = mode;
    percent_ = std::clamp(percent, 5, 400);
    updateScrollBars();
    viewport()->update();
}

void Viewer::setDeadSpace(int pixels) {
    deadSpace_ = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void Viewer::setPageColor(const QColor& color) {
    pageColor_ = color;
    cache_ = QImage();
    viewport()->update();
}

double Viewer::scale() const {
    if (document_.pages.empty()) return percent_ / 100.0;
    const Page& page = document_.pages[static_cast<std::size_t>(page_ - 1)];
    double byWidth = std::max(1, viewport()->width() - 2 * deadSpace_) / page.width;
    double byHeight = std::max(1, viewport()->height() - 2 * deadSpace_) / page.height;
    switch (zoomMode_) {
    case ZoomMode::PageWidth:
        return byWidth;
    case ZoomMode::WholePage:
        return std::min(byWidth, byHeight);
    case ZoomMode::Percent:
        return percent_ / 100.0;
    }
    return 1;
}

QRect Viewer::pageRect() const {
    if (document_.pages.empty()) return {};
    const Page& page = document_.pages[static_cast<std::size_t>(page_ - 1)];
    double s = scale();
    int w = static_cast<int>(std::ceil(page.width * s)), h = static_cast<int>(std::ceil(page.height * s));
    int x = std::max(deadSpace_, (viewport()->width() - w) / 2) - horizontalScrollBar()->value();
    int y = deadSpace_ - verticalScrollBar()->value();
    return QRect(x, y, w, h);
}

void Viewer::updateScrollBars() {
    if (document_.pages.empty()) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const Page& page = document_.pages[static_cast<std::size_t>(page_ - 1)];
    double s = scale();
    int w = static_cast<int>(std::ceil(page.width * s)) + 2 * deadSpace_;
    int h = static_cast<int>(std::ceil(page.height * s)) + 2 * deadSpace_;
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void Viewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (document_.pages.empty()) return;
    double s = scale();
    if (cache_.isNull() || cachePage_ != page_ || std::abs(cacheScale_ - s) > 1e-9) {
        const Page& page = document_.pages[static_cast<std::size_t>(page_ - 1)];
        cache_ = renderPage(page, pixelsPerInch * s);
        if (pageColor_ != Qt::white) {
            QImage tinted(cache_.size(), cache_.format());
            tinted.fill(pageColor_);
            QPainter p(&tinted);
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.drawImage(0, 0, cache_);
            cache_ = tinted;
        }
        cachePage_ = page_;
        cacheScale_ = s;
    }
    QRect r = pageRect();
    painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 80));
    painter.drawImage(r.topLeft(), cache_);
}

void Viewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void Viewer::scrollContentsBy(int, int) {
    viewport()->update();
}

void Viewer::keyPressEvent(QKeyEvent* event) {
    QScrollBar* v = verticalScrollBar();
    bool ctrl = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        if (v->value() >= v->maximum() && page_ < pageCount()) {
            nextPage();
            v->setValue(0);
        } else {
            v->setValue(v->value() + v->pageStep());
        }
        break;
    case Qt::Key_PageUp:
        if (v->value() <= 0 && page_ > 1) {
            priorPage();
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - v->pageStep());
        }
        break;
    case Qt::Key_Home:
        if (ctrl)
            firstPage();
        else
            v->setValue(0);
        break;
    case Qt::Key_End:
        if (ctrl)
            lastPage();
        else
            v->setValue(v->maximum());
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

int Viewer::Scroll::position() const {
    return bar_->value();
}

int Viewer::Scroll::last() const {
    return bar_->maximum();
}

int Viewer::Scroll::step() const {
    return bar_->singleStep();
}

void Viewer::Scroll::setPosition(int position) {
    bar_->setValue(position);
}

void Viewer::print(QPrinter& printer) {
    setStatus("Imprimindo...");
    report::print(document_, printer);
    pageChanged();
}

bool Viewer::printWithDialog(bool allowPrintToFile) {
    setStatus("Imprimindo...");
    bool printed = report::printWithDialog(document_, allowPrintToFile);
    pageChanged();
    return printed;
}

bool printWithDialog(const Document& document, bool allowPrintToFile) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(document.title));
    int last = std::max(1, document.pageCount());
    printer.setFromTo(1, last);
    ui::PrintRequest request;
    request.documentName = document.title;
    request.allowPages = true;
    request.lastPage = last;
    request.allowPrintToFile = allowPrintToFile;
    request.printer = &printer;
    if (!ui::dialogs().Print(request)) return false;
    print(document, printer);
    return true;
}

bool printWithDialog(Report& report, bool allowPrintToFile) {
    return printWithDialog(layOut(report), allowPrintToFile);
}

void Viewer::saveAsPdf(const std::string& path) {
    writePdf(document_, path);
}

Preview::Preview(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    viewer_ = new Viewer(this);
    layout->addWidget(viewer_, 1);
    status_ = new QLabel("...", this);
    status_->setObjectName("L_Status");
    layout->addWidget(status_);

    auto button = [&](const char* name, const QString& text, const QString& hint, auto action) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, action);
        bar->addWidget(b);
        return b;
    };
    runAction = [this](const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            ui::dialogs().MessageDlg(windowTitle().toStdString(), e.what(), ui::MsgDlgType::Warning, ui::mbOK);
        }
    };
    button("printButton", "&Imprime", "Imprimir o relatório", [this] { runAction([this] { viewer_->printWithDialog(); }); });
    button("pdfButton", "Salvar &PDF", "Salvar o relatório em PDF", [this] { runAction([this] { savePdf(); }); });
    button("firstButton", "|<", "Primeira página", [this] { viewer_->firstPage(); });
    button("priorButton", "<", "Página anterior", [this] { viewer_->priorPage(); });
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName("pageBox");
    pageBox_->setToolTip("Ir para a página ...");
    pageBox_->setAlignment(Qt::AlignCenter);
    pageBox_->setRange(0, 0);
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { viewer_->gotoPage(page); });
    button("nextButton", ">", "Próxima página", [this] { viewer_->nextPage(); });
    button("lastButton", ">|", "Última página", [this] { viewer_->lastPage(); });
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("zoomBox");
    zoomBox_->setToolTip("Zoom");
    zoomBox_->addItems(
        {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"});
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) { zoomChosen(index); });
    bar->addWidget(zoomBox_);
    bar->addStretch(1);

    viewer_->onPageChange = [this](int page) {
        QSignalBlocker block(pageBox_);
        pageBox_->setRange(viewer_->pageCount() > 0 ? 1 : 0, viewer_->pageCount());
        pageBox_->setValue(page);
    };
    viewer_->onStatusChange = [this](const QString& text) { status_->setText(text); };
}

void Preview::zoomChosen(int index) {
    QString text = zoomBox_->itemText(index);
    if (index == 0)
        viewer_->setZoom(ZoomMode::PageWidth);
    else if (index == 1)
        viewer_->setZoom(ZoomMode::WholePage);
    else if (index == 2)
        viewer_->setZoom(ZoomMode::Percent, 100);
    else
        viewer_->setZoom(ZoomMode::Percent, text.chopped(1).toInt());
}

void Preview::savePdf() {
    ui::FileRequest request;
    request.title = "Salvar PDF";
    request.filter = "PDF|*.pdf";
    request.defaultExt = "pdf";
    auto path = ui::dialogs().SaveFile(request);
    if (!path) return;
    if (!QString::fromStdString(*path).endsWith(".pdf", Qt::CaseInsensitive)) *path += ".pdf";
    viewer_->saveAsPdf(*path);
}

PreviewDialog::PreviewDialog(QWidget* parent) : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    preview_ = new Preview(this);
    layout->addWidget(preview_);
    resize(979, 692);
    preview_->viewer().setZoom(ZoomMode::WholePage);
    preview_->zoomBox().setCurrentIndex(1);
}

int PreviewDialog::exec(Report& report) {
    preview_->viewer().setReport(&report);
    preview_->viewer().generate();
    setWindowTitle(QString::fromStdString(preview_->viewer().document().title));
    setWindowState(windowState() | Qt::WindowMaximized);
    return QDialog::exec();
}

} // namespace report
