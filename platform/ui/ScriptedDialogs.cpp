#include "platform/ui/ScriptedDialogs.h"

#include <QPrinter>

#include <cstdio>

namespace ui {

namespace {

const char* kindName(MsgDlgType k) {
    switch (k) {
    case MsgDlgType::Warning:
        return "warning";
    case MsgDlgType::Error:
        return "error";
    case MsgDlgType::Information:
        return "information";
    case MsgDlgType::Confirmation:
        return "confirmation";
    default:
        return "message";
    }
}

std::string buttonsText(MsgDlgButtons buttons) {
    std::string out;
    for (auto b : buttonsOf(buttons)) {
        if (!out.empty()) out += ",";
        switch (b) {
        case mbYes:
            out += "Yes";
            break;
        case mbNo:
            out += "No";
            break;
        case mbOK:
            out += "OK";
            break;
        case mbCancel:
            out += "Cancel";
            break;
        case mbAbort:
            out += "Abort";
            break;
        case mbRetry:
            out += "Retry";
            break;
        case mbIgnore:
            out += "Ignore";
            break;
        case mbAll:
            out += "All";
            break;
        case mbNoToAll:
            out += "NoToAll";
            break;
        case mbYesToAll:
            out += "YesToAll";
            break;
        case mbHelp:
            out += "Help";
            break;
        case mbClose:
            out += "Close";
            break;
        }
    }
    return out;
}

const char* whatName(ScriptedDialogs::Kind k) {
    switch (k) {
    case ScriptedDialogs::Kind::Input:
        return "input box";
    case ScriptedDialogs::Kind::SaveFile:
        return "save dialog";
    case ScriptedDialogs::Kind::OpenFile:
        return "open dialog";
    case ScriptedDialogs::Kind::Print:
        return "print dialog";
    default:
        return "message";
    }
}

} // namespace

std::string describe(const Message& m) {
    std::string s = kindName(m.kind);
    if (m.source == DialogSource::MessageBox) s += " box";
    s += " \"" + m.text + "\" (caption \"" + m.caption + "\") [" + buttonsText(m.buttons) + "]";
    return s;
}

ScriptedDialogs::ScriptedDialogs() {
    previous_ = setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    verify();
    setDialogs(previous_);
}

ScriptedDialogs::Expectation& ScriptedDialogs::push(Kind what) {
    queue_.emplace_back();
    queue_.back().what_ = what;
    return queue_.back();
}

ScriptedDialogs::Expectation& ScriptedDialogs::expect(MsgDlgType kind, std::string text) {
    auto& e = push(Kind::Message).kind(kind);
    if (!text.empty()) e.text(std::move(text));
    return e;
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectMessageBox(std::string text, std::string caption) {
    return push(Kind::Message).source(DialogSource::MessageBox).text(std::move(text)).caption(std::move(caption));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectMessage(std::string text) {
    return push(Kind::Message).source(DialogSource::ShowMessage).text(std::move(text));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectInput(std::string answer) {
    return push(Kind::Input).answer(std::move(answer));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectSaveFile(std::string path) {
    return push(Kind::SaveFile).answer(std::move(path));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectOpenFile(std::string path) {
    return push(Kind::OpenFile).answer(std::move(path));
}

ScriptedDialogs::Expectation& ScriptedDialogs::expectPrint(std::string pdfPath) {
    auto& e = push(Kind::Print);
    if (!pdfPath.empty()) e.answer(std::move(pdfPath));
    return e;
}

std::vector<Message> ScriptedDialogs::messages() const {
    std::vector<Message> out;
    for (const auto& s : shown_)
        if (s.what == Kind::Message) out.push_back(s.message);
    return out;
}

void ScriptedDialogs::fail(const std::string& failure) {
    failures_.push_back(failure);
    if (OnFailure)
        OnFailure(failure);
    else
        std::fprintf(stderr, "ScriptedDialogs: %s\n", failure.c_str());
}

void ScriptedDialogs::verify() {
    while (!queue_.empty()) {
        const auto& e = queue_.front();
        std::string d = std::string("expected ") + whatName(e.what_) + " never came";
        if (e.text_) d += ": \"" + *e.text_ + "\"";
        queue_.pop_front();
        fail(d);
    }
}

void ScriptedDialogs::clear() {
    queue_.clear();
    shown_.clear();
    failures_.clear();
}

std::optional<ScriptedDialogs::Expectation> ScriptedDialogs::next(Kind what, const std::string& description) {
    if (queue_.empty()) {
        fail("unexpected " + description);
        return std::nullopt;
    }
    Expectation e = queue_.front();
    queue_.pop_front();
    if (e.what_ != what) {
        fail(std::string("expected ") + whatName(e.what_) + (e.text_ ? " \"" + *e.text_ + "\"" : std::string()) +
             ", got " + description);
        return std::nullopt;
    }
    return e;
}

int ScriptedDialogs::show(const Message& message) {
    Shown s;
    s.what = Kind::Message;
    s.message = message;
    const std::string d = describe(message);
    auto e = next(Kind::Message, d);
    // Unexpected: the gentlest way out (Cancel, else No, else the default button).
    int answer = (message.buttons & mbCancel) ? mrCancel
                 : (message.buttons & mbNo)   ? mrNo
                                              : resultOf(message.defaultButton);
    if (e) {
        std::string mismatch;
        if (e->kind_ && *e->kind_ != message.kind) mismatch += std::string(" kind ") + kindName(*e->kind_);
        if (e->source_ && *e->source_ != message.source)
            mismatch += e->source_ == DialogSource::MessageBox ? " a message box" : " a message dialog";
        if (e->text_ && *e->text_ != message.text) mismatch += " text \"" + *e->text_ + "\"";
        if (e->caption_ && *e->caption_ != message.caption) mismatch += " caption \"" + *e->caption_ + "\"";
        if (e->buttons_ && *e->buttons_ != message.buttons) mismatch += " buttons [" + buttonsText(*e->buttons_) + "]";
        if (!mismatch.empty()) {
            s.expected = false;
            fail("expected" + mismatch + ", got " + d);
        } else {
            answer = e->answer_ ? *e->answer_ : resultOf(message.defaultButton);
        }
    } else {
        s.expected = false;
    }
    s.answer = answer;
    shown_.push_back(s);
    return answer;
}

std::optional<std::string> ScriptedDialogs::input(const InputRequest& request) {
    Shown s;
    s.what = Kind::Input;
    s.input = request;
    auto e = next(Kind::Input, "input box \"" + request.prompt + "\" (caption \"" + request.caption + "\")");
    std::optional<std::string> value;
    if (e) {
        if (e->caption_ && *e->caption_ != request.caption)
            fail("expected input box caption \"" + *e->caption_ + "\", got \"" + request.caption + "\"");
        if (e->text_ && *e->text_ != request.prompt)
            fail("expected input box prompt \"" + *e->text_ + "\", got \"" + request.prompt + "\"");
        if (!e->cancelled_) value = e->value_ ? *e->value_ : request.value;
    } else {
        s.expected = false;
    }
    s.value = value;
    s.answer = value ? mrOk : mrCancel;
    shown_.push_back(s);
    return value;
}

std::optional<std::string> ScriptedDialogs::chooseFile(const FileRequest& request) {
    Shown s;
    const Kind what = request.save ? Kind::SaveFile : Kind::OpenFile;
    s.what = what;
    s.file = request;
    auto e = next(what, std::string(whatName(what)) + " (filter \"" + request.filter + "\")");
    std::optional<std::string> value;
    if (e) {
        if (!e->cancelled_) value = e->value_;
    } else {
        s.expected = false;
    }
    s.value = value;
    s.answer = value ? mrOk : mrCancel;
    shown_.push_back(s);
    return value;
}

bool ScriptedDialogs::choosePrinter(const PrintRequest& request) {
    Shown s;
    s.what = Kind::Print;
    s.print = request;
    auto e = next(Kind::Print, "print dialog \"" + request.documentName + "\"");
    const bool confirmed = e && !e->cancelled_;
    if (!e) s.expected = false;
    if (confirmed && e->value_ && request.printer) {
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(QString::fromStdString(*e->value_));
    }
    s.value = e ? e->value_ : std::nullopt;
    s.answer = confirmed ? mrOk : mrCancel;
    shown_.push_back(s);
    return confirmed;
}

} // namespace ui
