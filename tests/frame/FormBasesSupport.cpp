#include "tests/frame/FormBasesSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace formtest {

namespace {

class QtAmbiente : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "frame_form_bases";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] auto* const ambiente = ::testing::AddGlobalTestEnvironment(new QtAmbiente);

} // namespace

void tecla(QWidget* widget, int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void digita(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        int key = c.toUpper().unicode();
        if (c == ',') key = Qt::Key_Comma;
        if (c == '.') key = Qt::Key_Period;
        if (c == '-') key = Qt::Key_Minus;
        tecla(widget, key, QString(c));
    }
}

void processa() {
    QApplication::processEvents();
    QApplication::processEvents();
}

void mostra(ui::Form& form) {
    form.Show();
    QApplication::setActiveWindow(&form);
    processa();
}

} // namespace formtest
