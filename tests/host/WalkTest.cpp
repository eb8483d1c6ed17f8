// The host's scripted walk: the lines it reads, and a walk through a window with a button that
// asks a question, a tab and a picture; a target that never comes ends the walk naming its line.
#include "host/Walk.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QHeaderView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class WalkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "walk_test";
        static char* argv[] = {name, nullptr};
        if (!qApp) app_ = new QApplication(argc, argv);
    }
    static inline QApplication* app_ = nullptr;

    // Runs the walk until it ends (or 10 s pass).
    static void percorre(host::Walk& walk) {
        bool fim = false;
        QEventLoop loop;
        walk.OnFinished = [&] {
            fim = true;
            loop.quit();
        };
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        walk.start();
        loop.exec();
        EXPECT_TRUE(fim);
    }
};

TEST_F(WalkTest, ReadsItsLinesAndRefusesWhatItDoesNotKnow) {
    const auto steps = host::Walk::parse("# a walk\n\nwait F_Lista\n  row cxGrid1DBTableView1 2\n"
                                         "answer &Não sei\nshot 01-lista\nclose\n");
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].verb, "row");
    EXPECT_EQ(steps[1].args, (QStringList{"cxGrid1DBTableView1", "2"}));
    EXPECT_EQ(steps[2].args, (QStringList{"&Não sei"}));
    EXPECT_TRUE(steps[4].args.isEmpty());
    for (const char* ruim : {"jump F_Lista", "click", "row grade", "close agora", "wait a b", "type Edit1", "choose cmbEmpresa", "scroll G", "title G"})
        EXPECT_THROW(host::Walk::parse(QString::fromUtf8(ruim)), std::runtime_error) << ruim;
    try {
        host::Walk::parse("wait W\n\nclick\n");
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "walk line 3: cannot read \"click\"");
    }
}

TEST_F(WalkTest, ClicksAnswersTypesChoosesATabSortsPhotographsAndCloses) {
    QWidget janela;
    janela.setObjectName("W");
    auto* layout = new QVBoxLayout(&janela);
    auto* botao = new QPushButton("Pergunta", &janela);
    botao->setObjectName("B");
    auto* caminho = new QLineEdit(&janela);
    caminho->setObjectName("E");
    // The company box: the item the clerk picks runs the box's own handler.
    auto* empresas = new QComboBox(&janela);
    empresas->setObjectName("C");
    empresas->addItems({"(01) VALE", "(03) PIRATININGA", "(04) SERRA"});
    int escolhida = -1;
    QObject::connect(empresas, &QComboBox::activated, [&](int i) { escolhida = i; });
    auto* grade = new QWidget(&janela);
    grade->setObjectName("G");
    auto* barra = new QScrollBar(Qt::Horizontal, grade);
    barra->setRange(0, 5);
    // A grid's table and its titles: a click on one reaches whoever sorts.
    QStandardItemModel modelo(2, 3);
    auto* tabela = new QTableView(grade);
    tabela->setModel(&modelo);
    int titulo = -1;
    QObject::connect(tabela->horizontalHeader(), &QHeaderView::sectionClicked, [&](int c) { titulo = c; });
    auto* memo = new QPlainTextEdit(&janela);
    memo->setObjectName("M");
    auto* abas = new QTabWidget(&janela);
    auto* primeira = new QWidget;
    auto* segunda = new QWidget;
    segunda->setObjectName("T2");
    abas->addTab(primeira, "Um");
    abas->addTab(segunda, "Dois");
    layout->addWidget(botao);
    layout->addWidget(caminho);
    layout->addWidget(empresas);
    layout->addWidget(abas);
    layout->addWidget(grade);
    layout->addWidget(memo);
    int resposta = -1;
    QObject::connect(botao, &QPushButton::clicked, [&] {
        QMessageBox box(QMessageBox::Question, "Pergunta", "Grava?", QMessageBox::Yes | QMessageBox::No, &janela);
        box.button(QMessageBox::Yes)->setText("&Sim");
        box.button(QMessageBox::No)->setText("&Não");
        resposta = box.exec();
    });
    QTemporaryDir fotos;
    host::Walk walk(
        host::Walk::parse("wait W\nclick B\nanswer Não\ntype E EFD-03.txt\nchoose C 2\ntab T2\nscroll G 9\n"
                          "type M \"NOME\"<>'x'\\n2\ntitle G 1\nshot 02-janela\nclose\n"),
        fotos.path());
    janela.show();
    percorre(walk);
    EXPECT_TRUE(walk.failure().isEmpty()) << walk.failure().toStdString();
    EXPECT_EQ(resposta, QMessageBox::No);
    EXPECT_EQ(caminho->text(), "EFD-03.txt");
    EXPECT_EQ(empresas->currentIndex(), 2);
    EXPECT_EQ(escolhida, 2);
    EXPECT_EQ(abas->currentWidget(), segunda);
    EXPECT_EQ(barra->value(), 5); // as far as it goes
    EXPECT_EQ(memo->toPlainText(), "\"NOME\"<>'x'\n2");
    EXPECT_EQ(titulo, 1);
    EXPECT_TRUE(QFile::exists(fotos.path() + "/02-janela.png"));
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(WalkTest, ATargetThatNeverComesEndsTheWalkNamingItsLine) {
    QWidget janela;
    janela.setObjectName("W");
    janela.show();
    host::Walk walk(host::Walk::parse("wait W\n# nothing of that name\nclick NADA\nclose\n"), {}, 200);
    percorre(walk);
    EXPECT_EQ(walk.failure().toStdString(), "walk line 3 (click): \"NADA\" did not come");
    EXPECT_TRUE(janela.isVisible());
}

} // namespace
