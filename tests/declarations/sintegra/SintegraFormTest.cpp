#include "tests/declarations/sintegra/SintegraFixture.h"
#include "tests/support/SmallDisk.h"

#include <fstream>

namespace {

using namespace sintegratest;

class SintegraFormTest : public SintegraTest {};

// The dialogs and shell requests in the order they came.
class DialogosEmOrdem : public ui::ScriptedDialogs {
public:
    std::vector<std::string> ordem;

protected:
    int show(const ui::Message& m) override {
        ordem.push_back("mensagem " + m.text);
        return ScriptedDialogs::show(m);
    }
    void shellOpen(const std::string& alvo) override {
        ordem.push_back("abre " + alvo);
        ScriptedDialogs::shellOpen(alvo);
    }
};

TEST_F(SintegraFormTest, TheGrfBoxIsShownOnlyWhenACategoryIsFlagged) {
    auto* sem = forma(kSP);
    EXPECT_FALSE(sem->CheckBox3->Visible());
    EXPECT_FALSE(sem->CheckBox3->Checked());
    sem->Release();
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, registro_88_grf)"
         " VALUES (10, 'COMPRA GRF', 1)");
    auto* com = forma(kSP);
    EXPECT_TRUE(com->CheckBox3->Visible());
    EXPECT_EQ(com->B_Visualiza->Caption(), "&Gerar Arquivo");
    EXPECT_FALSE(com->B_Imprime->Visible());
    EXPECT_FALSE(com->b_Inconsistencia->Visible());
    EXPECT_EQ(com->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(com->rdgCodigoOperacao->ItemIndex(), 2);
    EXPECT_EQ(com->tpArquivo->ItemIndex(), 2);
    com->Release();
}

// Ticking "Tipo 88 GRF" clears and locks "Tipo 74" (its handler hides the base date), ticks and locks
// "Tipo 54, 75" and chooses and locks "Entrada"; clearing it frees them and keeps the boxes.
TEST_F(SintegraFormTest, TheGrfBoxSetsTheOtherOptions) {
    exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, registro_88_grf)"
         " VALUES (10, 'COMPRA GRF', 1)");
    auto* f = forma(kSP);
    f->CheckBox2->SetChecked(true);
    EXPECT_TRUE(f->Label7->Visible());
    EXPECT_TRUE(f->Edit_Data_Base->Visible());
    f->tpArquivo->SetItemIndex(1);

    f->CheckBox3->SetChecked(true);
    EXPECT_FALSE(f->CheckBox2->Checked());
    EXPECT_FALSE(f->CheckBox2->Enabled());
    EXPECT_FALSE(f->Edit_Data_Base->Visible());
    EXPECT_FALSE(f->Label7->Visible());
    EXPECT_TRUE(f->CheckBox1->Checked());
    EXPECT_FALSE(f->CheckBox1->Enabled());
    EXPECT_EQ(f->tpArquivo->ItemIndex(), 0);
    EXPECT_FALSE(f->tpArquivo->Enabled());

    f->CheckBox3->SetChecked(false);
    EXPECT_TRUE(f->CheckBox2->Enabled());
    EXPECT_TRUE(f->CheckBox1->Enabled());
    EXPECT_TRUE(f->CheckBox1->Checked());
    EXPECT_FALSE(f->CheckBox2->Checked());
    EXPECT_TRUE(f->tpArquivo->Enabled());
    EXPECT_EQ(f->tpArquivo->ItemIndex(), 0);
    f->Release();
}

// The button opens each list independently: a missing one gives its message, the other is still
// handed to the shell; the folder of a file at the root is the root.
TEST_F(SintegraFormTest, TheInconsistencyButtonOpensEachListOrSaysItIsMissing) {
    auto* f = forma(kSP);
    const std::string l71 = lista(TF_ExportacaoSintegra::kArquivoInconsistencia71);
    std::ofstream(l71, std::ios::binary) << "x\r\n";
    dialogs.expectInformation("Arquivo de Inconsistência do Registro54 não encontrado!").buttons(ui::mbOK);
    f->b_InconsistenciaClick(f);
    EXPECT_EQ(f->DiretorioSalvo(), pasta.string());
    EXPECT_EQ(dialogs.shellOpened, (std::vector<std::string>{l71}));

    const std::string l54 = lista(TF_ExportacaoSintegra::kArquivoInconsistencia54);
    std::ofstream(l54, std::ios::binary) << "x\r\n";
    std::filesystem::remove(l71);
    dialogs.shellOpened.clear();
    dialogs.expectInformation("Arquivo de Inconsistência do Registro71 não encontrado!").buttons(ui::mbOK);
    f->b_InconsistenciaClick(f);
    EXPECT_EQ(dialogs.shellOpened, (std::vector<std::string>{l54}));

    f->v_arquivo = "/Sintegra-03.txt";
    dialogs.shellOpened.clear();
    dialogs.expectInformation("Arquivo de Inconsistência do Registro54 não encontrado!");
    dialogs.expectInformation("Arquivo de Inconsistência do Registro71 não encontrado!");
    f->b_InconsistenciaClick(f);
    EXPECT_EQ(f->DiretorioSalvo(), "/");
    EXPECT_TRUE(dialogs.shellOpened.empty());
    f->Release();
}

// A run without inconsistent rows removes the lists it writes; with record 54 off the earlier
// record-54 list stays.
// Only the record-71 list exists: the record-54 message comes first, then the record-71 list opens.
TEST_F(SintegraFormTest, TheButtonAnswersTheRecord54ListFirst) {
    auto* f = forma(kSP);
    const std::string l71 = lista(TF_ExportacaoSintegra::kArquivoInconsistencia71);
    std::ofstream(l71, std::ios::binary) << "x\r\n";
    DialogosEmOrdem emOrdem;
    emOrdem.OnFailure = [](const std::string& falha) { ADD_FAILURE() << falha; };
    emOrdem.expectInformation("Arquivo de Inconsistência do Registro54 não encontrado!");
    f->b_InconsistenciaClick(f);
    EXPECT_EQ(emOrdem.ordem, (std::vector<std::string>{
                                 "mensagem Arquivo de Inconsistência do Registro54 não encontrado!", "abre " + l71}));
    f->Release();
}

TEST_F(SintegraFormTest, ARunRemovesTheListsItWritesAnew) {
    const std::string l54 = lista(TF_ExportacaoSintegra::kArquivoInconsistencia54);
    const std::string l71 = lista(TF_ExportacaoSintegra::kArquivoInconsistencia71);
    for (const auto& l : {l54, l71})
        std::ofstream(l, std::ios::binary) << "antiga\r\n";
    auto* f = forma(kSP);
    gera(*f);
    EXPECT_TRUE(std::filesystem::exists(l54));
    EXPECT_FALSE(std::filesystem::exists(l71));
    f->CheckBox1->SetChecked(true);
    gera(*f);
    EXPECT_FALSE(std::filesystem::exists(l54));
    EXPECT_FALSE(f->b_Inconsistencia->Visible());
    f->Release();
}

// A note typed without lines declares nothing: no line of the file names it (the state's validator
// refuses a CFOP of none), the record-54 list does, and the totals count the lines written. A company
// in MS whose one incoming note has no lines has no incoming movement (88 SME).
TEST_F(SintegraFormTest, ANoteWithoutLinesIsListedAndLeftOutOfTheFile) {
    const long sp = participante("SP", 'J', "60.746.948/0001-12", "110.042.490.114");
    const long ms = participante("MS", 'J', "33.000.167/0001-01", "28.346.217-3");
    fx.notaEntrada({.empresa = kMS, .entidade = ms, .numero = "44002", .emissao = "2024-03-11"});
    fx.notaSaida({.empresa = kMS, .entidade = sp, .numero = "5001", .emissao = "2024-03-04"}).item();
    auto* f = forma(kMS);
    f->CheckBox1->SetChecked(true);
    gera(*f);
    const auto l = linhas(arquivo());
    int cinquenta = 0, cinquentaQuatro = 0, sme = 0;
    for (const auto& linha : l) {
        EXPECT_EQ(linha.find("044002"), std::string::npos) << linha;
        cinquenta += linha.starts_with("50");
        cinquentaQuatro += linha.starts_with("54");
        sme += linha.starts_with("88SME");
    }
    EXPECT_EQ(cinquenta, 1);
    EXPECT_EQ(cinquentaQuatro, 1);
    EXPECT_EQ(sme, 1);
    ASSERT_GE(l.size(), 2u);
    const std::string& a = l[l.size() - 2];
    EXPECT_EQ(a.substr(30, 20), "50000000015100000000") << a;
    EXPECT_EQ(a.substr(60, 10), "5400000001") << a;
    EXPECT_TRUE(f->b_Inconsistencia->Visible());
    EXPECT_EQ(linhas(lista(TF_ExportacaoSintegra::kArquivoInconsistencia54)),
              std::vector<std::string>{"REGISTRO: 54 ORIGEM: ENTRADA NOTA: 044002 SERIE: 1   NATUREZA OPERA\xC7\xC3O:"
                                       " 0000 SITUA\xC7\xC3O TRIBUT\xC1RIA: 000"});
    f->Release();
}

// Three incoming items without CFOP in one note: three lines in the record-54 list, in the order of
// the record-54 lines, each of type 54 and origin ENTRADA.
TEST_F(SintegraFormTest, ItemsWithoutCfopAreListedInTheirOrder) {
    const long e = participante("MS", 'J', "33.000.167/0001-01", "28.346.217-3");
    const long n = fx.notaEntrada({.empresa = kMS, .entidade = e, .numero = "61"}).item().item().item().id();
    // The views give a line without a nature of operation its CFOP as none.
    exec("ALTER TABLE norda_mat.item_entrada DROP CONSTRAINT IF EXISTS item_entrada_cfop_fkey");
    exec("ALTER TABLE norda_nfe.item_nota ALTER COLUMN cfop DROP NOT NULL");
    exec("UPDATE norda_mat.item_entrada SET cfop = NULL WHERE id_nota_fiscal = " + std::to_string(n));
    auto* f = forma(kMS);
    f->CheckBox1->SetChecked(true);
    gera(*f);
    EXPECT_TRUE(f->b_Inconsistencia->Visible());
    const auto l = linhas(lista(TF_ExportacaoSintegra::kArquivoInconsistencia54));
    ASSERT_EQ(l.size(), 3u);
    for (const auto& linha : l)
        EXPECT_EQ(linha, "REGISTRO: 54 ORIGEM: ENTRADA NOTA: 000061 SERIE: 1   NATUREZA OPERA\xC7\xC3O: 0000"
                         " SITUA\xC7\xC3O TRIBUT\xC1RIA: 000");
    f->Release();
}

} // namespace
