// Translation tables, the language dispatcher, the dialog texts and the grid localiser.
#include "platform/i18n/DialogTexts.h"
#include "platform/i18n/Language.h"
#include "platform/i18n/Localizer.h"
#include "platform/i18n/Table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using i18n::Language;

// The rows of TF_EntryGrid5's table that show each case: all three cells, empty cells, several keys.
i18n::Table entryGridTable(i18n::Dispatcher& d) {
    i18n::Table t("siLang_F_EntryGrid5", d);
    t.Caption({"TF_EntryGrid5"}, "EntryGrid5", "EntryGrid5", "")
        .Caption({"B_Novo", "Novo1"}, "&Novo", "&Nuevo", "&New")
        .Caption({"B_Pesquisa_Principal"}, "&Pesquisa", "", "")
        .Hint({"B_Altera"}, "Altera o registro corrente", "", "")
        .String("IDS_0", "Listagem ", "Listado", "Report")
        .Dialog("Warning", "Advertência", "", "Warning");
    return t;
}

TEST(LanguageTest, NumbersOutsideOneToThreeArePortuguese) {
    EXPECT_EQ(i18n::languageOf(1), Language::Portuguese);
    EXPECT_EQ(i18n::languageOf(2), Language::Spanish);
    EXPECT_EQ(i18n::languageOf(3), Language::English);
    EXPECT_EQ(i18n::languageOf(0), Language::Portuguese);
    EXPECT_EQ(i18n::languageOf(4), Language::Portuguese);
    EXPECT_EQ(i18n::languageOf(-1), Language::Portuguese);
    EXPECT_EQ(i18n::languageName(Language::Spanish), "Spanish");
}

TEST(LanguageTest, TheDispatcherTellsItsListenersOnceAChange) {
    i18n::Dispatcher d("test");
    std::vector<int> told;
    const int h = d.AddListener([&](Language l) { told.push_back(static_cast<int>(l)); });
    d.SetActiveLanguage(3);
    d.SetActiveLanguage(3); // no change, nothing told
    d.SetActiveLanguage(9); // Portuguese
    d.RemoveListener(h);
    d.SetActiveLanguage(2);
    EXPECT_EQ(told, (std::vector<int>{3, 1}));
    EXPECT_EQ(d.ActiveLanguage(), 2);
}

TEST(TableTest, TheActiveLanguageChoosesTheColumnAndAnEmptyCellFallsBackToPortuguese) {
    i18n::Dispatcher d("test");
    const auto t = entryGridTable(d);
    struct Case {
        int language;
        const char* component;
        std::string_view property;
        const char* expected;
    };
    const Case cases[] = {
        {1, "B_Novo", i18n::property::Caption, "&Novo"},
        {2, "B_Novo", i18n::property::Caption, "&Nuevo"},
        {3, "Novo1", i18n::property::Caption, "&New"},
        {2, "B_Pesquisa_Principal", i18n::property::Caption, "&Pesquisa"},
        {3, "B_Altera", i18n::property::Hint, "Altera o registro corrente"},
        {3, "TF_EntryGrid5", i18n::property::Caption, "EntryGrid5"},
        {2, "IDS_0", i18n::property::String, "Listado"},
        {1, "IDS_0", i18n::property::String, "Listagem "},
        {2, "Warning", i18n::property::Dialog, "Advertência"},
        {3, "b_novo", i18n::property::Caption, "&New"}, // names without regard to case
        {1, "B_Sair", i18n::property::Caption, ""},     // no such row
    };
    for (const auto& c : cases) {
        d.SetActiveLanguage(c.language);
        EXPECT_EQ(t.Text(c.component, c.property), c.expected) << c.component << " in language " << c.language;
    }
    d.SetActiveLanguage(3);
    EXPECT_EQ(t.GetText("IDS_0"), "Report");
}

TEST(TableTest, ALaterRowOfTheSameKeyReplacesTheEarlierOne) {
    i18n::Dispatcher d("test");
    i18n::Table t("t", d);
    t.Caption({"B_Sair"}, "&Sair", "&Salir", "E&xit").Caption({"b_sair"}, "&Fechar", "", "");
    EXPECT_EQ(t.Entries().size(), 1u);
    EXPECT_EQ(t.Text("B_Sair", i18n::property::Caption, Language::English), "&Fechar");
}

TEST(DialogTextsTest, ThePlatformsTitlesAndButtonsInEachLanguage) {
    using i18n::DialogText;
    EXPECT_EQ(i18n::dialogText(DialogText::Yes, Language::Portuguese), "&Sim");
    EXPECT_EQ(i18n::dialogText(DialogText::No, Language::Portuguese), "&Não");
    EXPECT_EQ(i18n::dialogText(DialogText::Cancel, Language::Portuguese), "Cancelar");
    EXPECT_EQ(i18n::dialogText(DialogText::Warning, Language::Portuguese), "Advertência");
    EXPECT_EQ(i18n::dialogText(DialogText::Information, Language::Portuguese), "Informação");
    EXPECT_EQ(i18n::dialogText(DialogText::Yes, Language::Spanish), "&Sí");
    EXPECT_EQ(i18n::dialogText(DialogText::Information, Language::Spanish), "Información");
    EXPECT_EQ(i18n::dialogText(DialogText::YesToAll, Language::English), "Yes to &All");
    EXPECT_EQ(i18n::dialogText(DialogText::NoToAll, Language::English), "N&o to All");
    EXPECT_EQ(i18n::keyOf(DialogText::NoToAll), "No To All");
}

class LocalizerTest : public ::testing::Test {
protected:
    void TearDown() override { std::remove(path.c_str()); }
    void write(const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::string path = ::testing::TempDir() + "traducaodevexpress.ini";
};

TEST_F(LocalizerTest, InactiveUntilAFileIsLoadedAndActivated) {
    i18n::Localizer l;
    EXPECT_EQ(l.Text("cxSGridNoDataInfoText", "<No data to display>"), "<No data to display>");
    write("[English]\r\ncxSGridNoDataInfoText=<No data to display>\r\n"
          "[Portuguese (Brazil)]\r\ncxSGridNoDataInfoText=<Sem dados para exibir>\r\n");
    l.LoadFromFile(path);
    EXPECT_EQ(l.LanguageCount(), 2);
    EXPECT_EQ(l.LanguageName(1), "Portuguese (Brazil)");
    l.SetLanguageIndex(1);
    EXPECT_EQ(l.Text("cxSGridNoDataInfoText", "x"), "x"); // not active yet
    l.SetActive(true);
    EXPECT_EQ(l.Text("cxSGridNoDataInfoText", "x"), "<Sem dados para exibir>");
    EXPECT_EQ(l.Text("cxSOther", "fallback"), "fallback");
    l.SetLanguageIndex(7); // clamped to the languages the file holds
    EXPECT_EQ(l.LanguageIndex(), 1);
}

TEST_F(LocalizerTest, AFileInTheWindowsCodePageIsRead) {
    write("[Portugu\xEAs]\r\ncxSFilterBoxCaption=Op\xE7\xF5"
          "es\r\n");
    i18n::Localizer l;
    l.LoadFromFile(path);
    l.SetActive(true);
    EXPECT_EQ(l.LanguageName(0), "Português");
    EXPECT_EQ(l.Text("cxSFilterBoxCaption", ""), "Opções");
}

TEST_F(LocalizerTest, AMissingFileRaises) {
    i18n::Localizer l;
    EXPECT_THROW(l.LoadFromFile(path + ".none"), std::runtime_error);
    EXPECT_FALSE(l.Active());
}

} // namespace
