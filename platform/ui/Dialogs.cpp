#include "platform/ui/Dialogs.h"

#include "platform/i18n/DialogTexts.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Style.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>

namespace ui {

namespace {

const MsgDlgBtn allButtons[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

i18n::DialogText textOf(MsgDlgBtn b) {
    switch (b) {
    case mbYes:
        return i18n::DialogText::Yes;
    case mbNo:
        return i18n::DialogText::No;
    case mbOK:
        return i18n::DialogText::OK;
    case mbCancel:
        return i18n::DialogText::Cancel;
    case mbAbort:
        return i18n::DialogText::Abort;
    case mbRetry:
        return i18n::DialogText::Retry;
    case mbIgnore:
        return i18n::DialogText::Ignore;
    case mbAll:
        return i18n::DialogText::All;
    case mbNoToAll:
        return i18n::DialogText::NoToAll;
    case mbYesToAll:
        return i18n::DialogText::YesToAll;
    case mbHelp:
        return i18n::DialogText::Help;
    case mbClose:
        return i18n::DialogText::Close;
    }
    return i18n::DialogText::OK;
}

DialogIcon iconOf(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning:
        return DialogIcon::Warning;
    case MsgDlgType::Error:
        return DialogIcon::Error;
    case MsgDlgType::Information:
        return DialogIcon::Information;
    case MsgDlgType::Confirmation:
        return DialogIcon::Question;
    default:
        return DialogIcon::None;
    }
}

void fillButtons(Message& m, const std::vector<MsgDlgBtn>& order) {
    m.order = order;
    m.buttons = 0;
    m.buttonTexts.clear();
    for (auto b : order) {
        m.buttons |= b;
        m.buttonTexts.push_back(buttonText(b));
    }
}

// The platform's default button of a message dialog: OK, else Yes, else the first.
MsgDlgBtn defaultOf(MsgDlgButtons buttons) {
    if (buttons & mbOK) return mbOK;
    if (buttons & mbYes) return mbYes;
    for (auto b : allButtons)
        if (buttons & b) return b;
    return mbOK;
}

Dialogs*& installed() {
    static Dialogs* service = nullptr;
    return service;
}

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// "Texto (*.txt)|*.txt|Todos|*.*" -> "Texto (*.txt);;Todos (*.*)"
QString qtFilter(const std::string& filter) {
    if (filter.empty()) return {};
    QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        if (!desc.contains(QLatin1Char('('))) desc += QStringLiteral(" (") + patterns + QLatin1Char(')');
        out << desc;
    }
    return out.join(QStringLiteral(";;"));
}

QWidget* dialogParent() {
    return QApplication::activeWindow();
}

} // namespace

int resultOf(MsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbClose:
        return mrClose;
    case mbHelp:
        return mrNone;
    }
    return mrNone;
}

std::string buttonText(MsgDlgBtn button) {
    return i18n::dialogText(textOf(button));
}

std::vector<MsgDlgBtn> buttonsOf(MsgDlgButtons buttons) {
    std::vector<MsgDlgBtn> out;
    for (auto b : allButtons)
        if (buttons & b) out.push_back(b);
    return out;
}

std::string captionOf(MsgDlgType type) {
    switch (type) {
    case MsgDlgType::Warning:
        return i18n::dialogText(i18n::DialogText::Warning);
    case MsgDlgType::Error:
        return i18n::dialogText(i18n::DialogText::Error);
    case MsgDlgType::Information:
        return i18n::dialogText(i18n::DialogText::Information);
    case MsgDlgType::Confirmation:
        return i18n::dialogText(i18n::DialogText::Confirm);
    default:
        return application().Title;
    }
}

Dialogs::~Dialogs() {
    if (installed() == this) installed() = nullptr;
}

int Dialogs::MessageDlg(std::string_view text, MsgDlgType type, MsgDlgButtons buttons, int) {
    return MessageDlg(text, type, buttons, defaultOf(buttons));
}

int Dialogs::MessageDlg(std::string_view text, MsgDlgType type, MsgDlgButtons buttons, MsgDlgBtn defaultButton) {
    Message m;
    m.source = DialogSource::MessageDlg;
    m.kind = type;
    m.icon = iconOf(type);
    m.caption = captionOf(type);
    m.text = std::string(text);
    fillButtons(m, buttonsOf(buttons ? buttons : mbOK));
    m.defaultButton = (m.buttons & defaultButton) ? defaultButton : defaultOf(m.buttons);
    return show(m);
}

int Dialogs::MessageDlg(std::string_view caption, std::string_view text, MsgDlgType type, MsgDlgButtons buttons) {
    Message m;
    m.source = DialogSource::MessageDlg;
    m.kind = type;
    m.icon = iconOf(type);
    m.caption = std::string(caption);
    m.text = std::string(text);
    fillButtons(m, buttonsOf(buttons ? buttons : mbOK));
    m.defaultButton = defaultOf(m.buttons);
    return show(m);
}

int Dialogs::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
    Message m;
    m.source = DialogSource::MessageBox;
    m.caption = std::string(caption);
    m.text = std::string(text);
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        m.icon = DialogIcon::Error;
        m.kind = MsgDlgType::Error;
        break;
    case MB_ICONQUESTION:
        m.icon = DialogIcon::Question;
        m.kind = MsgDlgType::Confirmation;
        break;
    case MB_ICONWARNING:
        m.icon = DialogIcon::Warning;
        m.kind = MsgDlgType::Warning;
        break;
    case MB_ICONINFORMATION:
        m.icon = DialogIcon::Information;
        m.kind = MsgDlgType::Information;
        break;
    default:
        m.icon = DialogIcon::None;
        m.kind = MsgDlgType::Custom;
        break;
    }
    std::vector<MsgDlgBtn> order;
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        order = {mbOK, mbCancel};
        break;
    case MB_ABORTRETRYIGNORE:
        order = {mbAbort, mbRetry, mbIgnore};
        break;
    case MB_YESNOCANCEL:
        order = {mbYes, mbNo, mbCancel};
        break;
    case MB_YESNO:
        order = {mbYes, mbNo};
        break;
    case MB_RETRYCANCEL:
        order = {mbRetry, mbCancel};
        break;
    default:
        order = {mbOK};
        break;
    }
    fillButtons(m, order);
    const size_t def = (flags & 0xF00) >> 8;
    m.defaultButton = order[def < order.size() ? def : 0];
    return show(m);
}

void Dialogs::ShowMessage(std::string_view text) {
    Message m;
    m.source = DialogSource::ShowMessage;
    m.kind = MsgDlgType::Custom;
    m.caption = application().Title;
    m.text = std::string(text);
    fillButtons(m, {mbOK});
    m.defaultButton = mbOK;
    show(m);
}

bool Dialogs::InputQuery(std::string_view caption, std::string_view prompt, std::string& value) {
    auto answer = input({std::string(caption), std::string(prompt), value});
    if (!answer) return false;
    value = *answer;
    return true;
}

std::string Dialogs::InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultValue) {
    std::string value(defaultValue);
    InputQuery(caption, prompt, value);
    return value;
}

std::optional<std::string> Dialogs::SaveFile(const FileRequest& request) {
    FileRequest r = request;
    r.save = true;
    return chooseFile(r);
}

std::optional<std::string> Dialogs::OpenFile(const FileRequest& request) {
    FileRequest r = request;
    r.save = false;
    return chooseFile(r);
}

bool Dialogs::Print(const PrintRequest& request) {
    return choosePrinter(request);
}

void Dialogs::ShellOpen(std::string_view target) {
    shellOpen(std::string(target));
}

void Dialogs::SetClipboardText(std::string_view text) {
    setClipboard(std::string(text));
}

std::string Dialogs::ClipboardText() {
    return clipboard();
}

void Dialogs::Beep() {
    beep();
}

// ---- Qt ----

int QtDialogs::show(const Message& m) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(qs(m.caption));
    box.setText(qs(m.text));
    switch (m.icon) {
    case DialogIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case DialogIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case DialogIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case DialogIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case DialogIcon::None:
        break;
    }
    std::vector<std::pair<QAbstractButton*, MsgDlgBtn>> buttons;
    QAbstractButton* escape = nullptr;
    for (size_t i = 0; i < m.order.size(); ++i) {
        const MsgDlgBtn b = m.order[i];
        auto role = QMessageBox::AcceptRole;
        if (b == mbNo || b == mbNoToAll) role = QMessageBox::NoRole;
        if (b == mbCancel || b == mbAbort) role = QMessageBox::RejectRole;
        if (b == mbHelp) role = QMessageBox::HelpRole;
        QPushButton* button = box.addButton(qs(m.buttonTexts[i]), role);
        buttons.emplace_back(button, b);
        if (b == m.defaultButton) box.setDefaultButton(button);
        if (b == mbCancel) escape = button;
    }
    if (!escape)
        for (auto& [button, b] : buttons)
            if (b == mbNo || (m.order.size() == 1 && b == mbOK)) escape = button;
    if (escape) box.setEscapeButton(escape);
    box.exec();
    for (auto& [button, b] : buttons)
        if (box.clickedButton() == button) return resultOf(b);
    return mrCancel;
}

std::optional<std::string> QtDialogs::input(const InputRequest& request) {
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(qs(request.caption));
    dialog.setLabelText(qs(request.prompt));
    dialog.setTextValue(qs(request.value));
    dialog.setOkButtonText(qs(i18n::dialogText(i18n::DialogText::OK)));
    dialog.setCancelButtonText(qs(i18n::dialogText(i18n::DialogText::Cancel)));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

std::optional<std::string> QtDialogs::chooseFile(const FileRequest& request) {
    QFileDialog dialog(dialogParent(), qs(request.title), qs(request.initialDir), qtFilter(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultExt.empty()) dialog.setDefaultSuffix(qs(request.defaultExt));
    if (!request.fileName.empty()) dialog.selectFile(qs(request.fileName));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

bool QtDialogs::choosePrinter(const PrintRequest& request) {
    QPrinter own;
    QPrinter* printer = request.printer ? request.printer : &own;
    if (!request.documentName.empty()) printer->setDocName(qs(request.documentName));
    QPrintDialog dialog(printer, dialogParent());
    if (request.lastPage > 0) dialog.setMinMax(1, request.lastPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, request.allowPages);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, request.allowPrintToFile);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::shellOpen(const std::string& target) {
    const QString t = qs(target);
    const QUrl url =
        QFileInfo::exists(t) ? QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath()) : QUrl::fromUserInput(t);
    QDesktopServices::openUrl(url);
}

void QtDialogs::setClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(qs(text));
}

std::string QtDialogs::clipboard() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void QtDialogs::beep() {
    QApplication::beep();
}

Dialogs& dialogs() {
    static QtDialogs qt;
    return installed() ? *installed() : qt;
}

Dialogs* setDialogs(Dialogs* service) {
    Dialogs* previous = installed();
    installed() = service;
    return previous;
}

// ---- components ----

FileDialog::FileDialog(Component* owner, std::string name, bool save)
    : Component(owner, std::move(name)), save_(save) {}

bool FileDialog::Execute() {
    FileRequest r;
    r.save = save_;
    r.title = Title;
    r.filter = Filter;
    r.defaultExt = DefaultExt;
    r.fileName = FileName;
    r.initialDir = InitialDir;
    r.overwritePrompt = OverwritePrompt;
    auto chosen = save_ ? dialogs().SaveFile(r) : dialogs().OpenFile(r);
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

bool PrintDialog::Execute() {
    PrintRequest r;
    r.allowPages = AllowPages;
    return dialogs().Print(r);
}

} // namespace ui
