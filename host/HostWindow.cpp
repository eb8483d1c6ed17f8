#include "host/HostWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace host {

HostWindow::HostWindow(const QStringList& plugins, bool modal, int language, Opener open)
    : open_(std::move(open)) {
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(QStringLiteral("ERP - módulos"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Módulos disponíveis:"), central));
    list_ = new QListWidget(central);
    list_->setObjectName(QStringLiteral("plugins"));
    for (const auto& path : plugins) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), list_);
        item->setData(Qt::UserRole, path);
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    layout->addWidget(list_);

    auto* options = new QHBoxLayout();
    modal_ = new QCheckBox(QStringLiteral("Modal"), central);
    modal_->setChecked(modal);
    language_ = new QComboBox(central);
    language_->addItems({QStringLiteral("Português"), QStringLiteral("Español"), QStringLiteral("English")});
    language_->setCurrentIndex(language >= 1 && language <= 3 ? language - 1 : 0);
    auto* openButton = new QPushButton(QStringLiteral("&Abrir"), central);
    openButton->setObjectName(QStringLiteral("open"));
    options->addWidget(modal_);
    options->addWidget(new QLabel(QStringLiteral("Idioma:"), central));
    options->addWidget(language_);
    options->addStretch();
    options->addWidget(openButton);
    layout->addLayout(options);
    setCentralWidget(central);
    resize(420, 260);

    connect(openButton, &QPushButton::clicked, this, &HostWindow::openSelected);
    connect(list_, &QListWidget::itemDoubleClicked, this, &HostWindow::openSelected);
}

void HostWindow::openSelected() {
    auto* item = list_->currentItem();
    if (!item) return;
    try {
        open_(item->data(Qt::UserRole).toString(), modal_->isChecked(), language_->currentIndex() + 1);
    } catch (const std::exception& e) {
        // What escapes a plug-in's exports is the host's to report.
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}

} // namespace host
