// The assessment books of a month: the print window's checks, the books' figures against what the
// workbench shows and the closing stores, the book and page numbers running on across the books of
// a run, and the parts that print only when they have something to say.
#include "assessment/U_Apuracao_icms_ipi.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "platform/report/Painter.h"
#include "platform/text/DecimalMath.h"
#include "platform/text/Format.h"
#include "tests/assessment/ApuracaoFixture.h"
#include "tests/support/Fixture.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class LivrosTest : public apuracaotest::ApuracaoTest {
protected:
    void SetUp() override {
        ApuracaoTest::SetUp();
        exec("DELETE FROM norda_fis.controle_fechamento");
        exec("DELETE FROM norda_fis.historico_ipi");
        exec("DELETE FROM norda_nfe.nota_fiscal");
        exec("UPDATE norda.config_norda SET numero_pagina_livro_entrada = 100, pagina_inicial_livro_entrada = 2, "
             "texto_fabricante_relatorio = 'Norda - Sistemas Corporativos'");
        exec("UPDATE norda_fis.historico_icms SET codigo_subitem = '002.01', descricao_fundamentacao_legal = "
             "'Art. 59 do RICMS/MS' WHERE id_historico_icms = 10");
        exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, tipo, estorno, "
             "descricao_fundamentacao_legal) VALUES (1, 'credito ipi', 'C', 0, 'RIPI art. 1')");
        apuracao(1, 4, "2024-03-01");
    }
    void TearDown() override {
        janela.reset();
        exec("DELETE FROM norda_nfe.nota_fiscal");
        exec("DELETE FROM norda_fis.apuracao_ipi_item");
        exec("DELETE FROM norda_fis.apuracao_ipi");
        ApuracaoTest::TearDown();
    }
    std::string n(const std::string& sql) { return value(sql); }

    // The print window over March as the workbench hands it over.
    TF_Apuracao_icms_ipi& abreJanela(int id = 1) {
        janela.reset(ui::CreateForm<TF_Apuracao_icms_ipi>(nullptr));
        F_Apuracao_icms_ipi = janela.get();
        janela->SetDataInicial(*text::strToDateTime("01/03/2024"));
        janela->SetDataFinal(*text::strToDateTime("31/03/2024"));
        janela->SetCodigoEmpresa(4);
        janela->SetCodigoApuracao(id);
        return *janela;
    }
    // The books printed (each into a PDF of the scratch folder) with the boxes given.
    std::vector<report::Document>& imprime(const std::string& livro, const std::string& folha,
                                           std::initializer_list<ui::CheckBox*> livros, int impressos) {
        auto& j = *janela;
        j.NumLivro->SetText(livro);
        j.NumFolha->SetText(folha);
        for (ui::CheckBox* c : {j.chkICMS, j.chkIPI, j.chkST, j.chkDifal})
            c->SetChecked(false);
        for (ui::CheckBox* c : livros)
            c->SetChecked(true);
        for (int i = 0; i < impressos; ++i)
            dialogs.expectPrint(pasta.filePath(QString("livro%1.pdf").arg(i)).toStdString());
        j.Imprimir_Relatorio(j.B_Imprime);
        return j.Livros;
    }
    // Book and page of each page ("003/098").
    static std::vector<std::string> numeracao(const report::Document& d) {
        std::vector<std::string> out;
        for (const auto& p : d.pages) {
            const auto* l = p.find("ppLivro");
            const auto* f = p.find("ppFolha");
            out.push_back((l ? l->text : "-") + "/" + (f ? f->text : "-"));
        }
        return out;
    }
    static std::string texto(const report::Document& d) {
        std::string s;
        for (const auto& l : d.lines())
            s += l + "\n";
        return s;
    }

    void mes();

    std::unique_ptr<TF_Apuracao_icms_ipi> janela;
    testsupport::Fixture fx;
    QTemporaryDir pasta;
};

// A month with a sale and a purchase, other debits on two codes, a credit of IPI, a state of ICMS-ST
// and one of DIFAL with its FCP row.
void LivrosTest::mes() {
    fx.notaSaida({.empresa = 4, .emissao = "2024-03-04"}).item({.quantidade = "10", .valorUnitario = "100.00"});
    fx.notaSaida({.empresa = 4, .uf = "SP", .emissao = "2024-03-06"}).item({.quantidade = "2", .valorUnitario = "50.00"});
    fx.notaEntrada({.empresa = 4, .emissao = "2024-03-05"}).item({.quantidade = "4", .valorUnitario = "50.00"});
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem) VALUES (501, 1, 10, 100, 'M'), (502, 1, 10, 20.5, 'M')");
    exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (1, 4)");
    exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor) "
         "VALUES (1, 1, 1, 7)");
    exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida, "
         "valor_entrada) VALUES (31, 1, 'SP', 50, 20)");
    exec("INSERT INTO norda_fis.apuracao_difal (id_apuracao_difal, id_apuracao_icms, uf, origem, valor_saida_difal, "
         "valor_devolucao_difal, imposto_recolher, saldo_devedor) VALUES (41, 1, 'PR', 'D', 30, 4, 26, 26), "
         "(42, 1, 'PR', 'F', 0, 0, 0, 0)");
}

TEST_F(LivrosTest, TheNumberingRunsOnAcrossTheBooksAndPassesToANewBook) {
    mes();
    // Enough lines under "Outros Débitos" for a five-page ICMS book.
    std::string codigos, itens;
    for (int k = 0; k < 20; ++k) {
        const std::string c = std::to_string(100 + k);
        codigos += (k ? ", (" : "(") + c + ", 'OUTRO DEBITO " + c + "', 'D', 0, 0, '002." + c + "', repeat('Lei " + c +
                   " do Estado, ', 20))";
        itens += (k ? ", (" : "(") + std::to_string(600 + k) + ", 1, " + c + ", 1, 'M')";
    }
    exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, "
         "codigo_subitem, descricao_fundamentacao_legal) VALUES " + codigos);
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem) VALUES " + itens);
    abreJanela();
    struct Caso {
        int n, p;
        const char* livro;
        const char* folha;
        std::vector<std::string> icms, ipi, difal;
    };
    const Caso casos[] = {
        // The example: book 3 from page 98, 100 pages a book, a new book from page 2.
        {100, 2, "3", "98", {"003/098", "003/099", "003/100", "004/002", "004/003"}, {"004/004", "004/005", "004/006"},
         {"004/007", "004/008"}},
        // No limit: the pages number on.
        {0, 3, "3", "98", {"003/098", "003/099", "003/100", "003/101", "003/102"}, {"003/103", "003/104", "003/105"},
         {"003/106", "003/107"}},
        // A first page of 3: past the limit the pages are already beyond it, so nothing changes.
        {100, 3, "3", "98", {"003/098", "003/099", "003/100", "003/101", "003/102"}, {"003/103", "003/104", "003/105"},
         {"003/106", "003/107"}},
        // A first page other than 2: the book stays; past the limit the pages restart at 150.
        {100, 150, "3", "98", {"003/098", "003/099", "003/100", "003/150", "003/151"}, {"003/152", "003/153", "003/154"},
         {"003/155", "003/156"}},
        {100, 2, "1.234", "7", {"1.234/007", "1.234/008", "1.234/009", "1.234/010", "1.234/011"},
         {"1.234/012", "1.234/013", "1.234/014"}, {"1.234/015", "1.234/016"}},
    };
    exec("DELETE FROM norda_fis.apuracao_icms_st");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.p) + " from " + c.folha);
        exec("UPDATE norda.config_norda SET numero_pagina_livro_entrada = " + std::to_string(c.n) +
             ", pagina_inicial_livro_entrada = " + std::to_string(c.p));
        // The ICMS-ST book of the month has no state: it prints nothing and takes no number.
        auto& livros = imprime(c.livro, c.folha, {janela->chkICMS, janela->chkIPI, janela->chkST, janela->chkDifal}, 3);
        ASSERT_EQ(livros.size(), 3u);
        EXPECT_EQ(numeracao(livros[0]), c.icms);
        EXPECT_EQ(numeracao(livros[1]), c.ipi);
        EXPECT_EQ(numeracao(livros[2]), c.difal);
        EXPECT_EQ(livros[2].pages[0].find("ppTitulo")->text, "Registro de Apuração do DIFAL (PR)");
    }
    // A setting left empty counts as 0: no change of book.
    exec("UPDATE norda.config_norda SET numero_pagina_livro_entrada = NULL, pagina_inicial_livro_entrada = NULL");
    auto& livros = imprime("3", "98", {janela->chkICMS}, 1);
    EXPECT_EQ(numeracao(livros[0]), (std::vector<std::string>{"003/098", "003/099", "003/100", "003/101", "003/102"}));
    EXPECT_EQ(TF_Apuracao_icms_ipi::FormataNumero(7), "007");
    EXPECT_EQ(TF_Apuracao_icms_ipi::FormataNumero(1234), "1.234");
}

TEST_F(LivrosTest, TheChecksRefuseInTheirOrderWithTheirTexts) {
    abreJanela();
    auto& j = *janela;
    j.Show();
    EXPECT_EQ(j.Caption(), "Apuração ICMS/IPI");
    EXPECT_EQ(j.ClientWidth(), 480);
    EXPECT_EQ(j.ClientHeight(), 259);
    struct Caso {
        const char* livro;
        const char* folha;
        const char* data;
        bool marca;
        const char* texto;
        ui::Control* foco;
    };
    const Caso casos[] = {
        {"", "98", "31/03/2024", true, "Número do Livro deve ser informado.", j.NumLivro},
        {"0", "98", "31/03/2024", true, "Número do Livro deve ser maior que 0 (zero).", j.NumLivro},
        {"3", "", "31/03/2024", true, "Número da Folha deve ser informada.", j.NumFolha},
        {"3", "1", "31/03/2024", true, "Número da Folha deve ser maior que 1 (um).", j.NumFolha},
        {"3", "2", "", true, "Data da Impressão deve ser informada.", j.dtedtImpressao},
        {"3", "2", "31/03/2024", false, "Informe um relatório para imprimir.", j.chkICMS},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        j.NumLivro->SetText(c.livro);
        j.NumFolha->SetText(c.folha);
        j.dtedtImpressao->SetText(c.data);
        j.chkICMS->SetChecked(c.marca);
        if (c.marca)
            dialogs.expectMessage(c.texto);
        else
            dialogs.expectMessageBox(c.texto, ".:: Advertência ::.");
        EXPECT_THROW(j.Imprimir_Relatorio(j.B_Imprime), ui::SilentAbort);
        EXPECT_EQ(j.ActiveControl(), c.foco);
        EXPECT_TRUE(j.Livros.empty());
    }
    // A text that is no date is refused on leaving the box; an empty box passes there.
    j.dtedtImpressao->SetFocus();
    j.dtedtImpressao->SetText("31/02/2024");
    dialogs.expectMessage("Data inválida.");
    EXPECT_THROW(j.NumLivro->SetFocus(), ui::SilentAbort);
    EXPECT_EQ(j.ActiveControl(), j.dtedtImpressao);
    j.dtedtImpressao->SetText("");
    j.NumLivro->SetFocus();
    EXPECT_EQ(j.ActiveControl(), j.NumLivro);
    EXPECT_EQ(dialogs.pending(), 0u);
    j.Close();
}

TEST_F(LivrosTest, NoRowsForThePeriodOnlyWhenEveryChosenBookHasNone) {
    abreJanela();
    // ICMS alone always prints, with zeros for a month without notes or entries.
    auto& livros = imprime("1", "2", {janela->chkICMS}, 1);
    ASSERT_EQ(livros.size(), 1u);
    const std::string icms = texto(livros[0]);
    EXPECT_NE(icms.find("Imposto a Recolher 0,00"), std::string::npos) << icms;
    EXPECT_NE(icms.find("TOTAIS 0,00 0,00 0,00"), std::string::npos) << icms;
    EXPECT_EQ(icms.find("OBSERVAÇÕES"), std::string::npos);
    // The state books without states: nothing is produced and nothing said.
    EXPECT_TRUE(imprime("1", "2", {janela->chkST, janela->chkDifal}, 0).empty());
    // A company without a row and no states, all four asked for.
    janela->SetCodigoEmpresa(777);
    janela->NumLivro->SetText("1");
    for (ui::CheckBox* c : {janela->chkICMS, janela->chkIPI, janela->chkST, janela->chkDifal})
        c->SetChecked(true);
    dialogs.expectMessageBox("Nenhum registro para o período.", ".:: Informação ::.");
    EXPECT_THROW(janela->Imprimir_Relatorio(janela->B_Imprime), ui::SilentAbort);
}

TEST_F(LivrosTest, ObservationsShowOnlyTheirNonZeroParts) {
    mes();
    abreJanela();
    // Other debits only: their part, with the legal basis, and none of the others.
    auto& livros = imprime("1", "2", {janela->chkICMS, janela->chkIPI}, 2);
    const report::Page& obs = livros[0].pages.back();
    EXPECT_EQ(obs.lines()[4], "OBSERVAÇÕES");
    const std::string t = texto(livros[0]);
    const std::string pagina = t.substr(t.rfind("OBSERVAÇÕES"));
    EXPECT_NE(pagina.find("Outros Débitos\n002.01 DEBITO DEVOLUCAO 120,50\nArt. 59 do RICMS/MS\nTotal 120,50"),
              std::string::npos)
        << pagina;
    for (const char* fora : {"Outros Créditos", "Estorno de Créditos", "Estorno de Débitos"})
        EXPECT_EQ(pagina.find(fora), std::string::npos) << fora;
    // The IPI book has its credit part alone.
    const std::string ipi = texto(livros[1]);
    const std::string obsIpi = ipi.substr(ipi.rfind("OBSERVAÇÕES"));
    EXPECT_NE(obsIpi.find("Outros Créditos\ncredito ipi 7,00\nRIPI art. 1\nTotal 7,00"), std::string::npos) << obsIpi;
    EXPECT_EQ(obsIpi.find("Outros Débitos"), std::string::npos);
    // Without adjustments there is no page of observations.
    exec("DELETE FROM norda_fis.apuracao_icms_item");
    exec("DELETE FROM norda_fis.apuracao_ipi_item");
    auto& sem = imprime("1", "2", {janela->chkICMS, janela->chkIPI}, 2);
    EXPECT_EQ(texto(sem[0]).find("OBSERVAÇÕES"), std::string::npos);
    EXPECT_EQ(sem[0].pageCount(), 3);
    EXPECT_EQ(texto(sem[1]).find("OBSERVAÇÕES"), std::string::npos);
}

TEST_F(LivrosTest, TheBooksPrintWhatTheWorkbenchShowsAndTheClosingStores) {
    mes();
    // February closed with a credit to carry larger than March's balance: nothing to pay.
    apuracao(9, 4, "2024-02-01", true);
    exec("UPDATE norda_fis.apuracao_icms SET data_fechamento = DATE '2024-03-10', saldo_credor_transportar = 5000 "
         "WHERE id_apuracao_icms = 9");
    exec("UPDATE norda_fis.apuracao_icms SET data_apuracao = DATE '2024-03-20', usuario_apuracao = 'CLARA' WHERE "
         "id_apuracao_icms = 1");
    exec("UPDATE norda_fis.apuracao_icms_st SET valor_saida = 10 WHERE id_apuracao_icms_st = 31");
    exec("UPDATE norda_fis.apuracao_difal SET valor_saida_difal = 0, imposto_recolher = -4, saldo_devedor = 0");
    std::vector<std::string> cfopSaidas, cfopEntradas;
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet4);
        clica(d.btnReabrir);
        for (db::Query* q : {&d.Q_CFOP_SAIDA, &d.Q_CFOP_ENTRADA}) {
            q->Close();
            q->Open();
            auto& alvo = q == &d.Q_CFOP_SAIDA ? cfopSaidas : cfopEntradas;
            for (q->First(); !q->Eof(); q->Next())
                alvo.push_back(q->FieldByName("CFOP").AsString() + " " +
                               text::FormatFloat(",0.00", q->FieldByName("VALOR_TOTAL").AsDecimal()) + " " +
                               text::FormatFloat(",0.00", q->FieldByName("BASE_CALC_ICMS").AsDecimal()) + " " +
                               text::FormatFloat(",0.00", q->FieldByName("VALOR_ICMS").AsDecimal()));
        }
    });
    ASSERT_EQ(n("SELECT usuario_fechamento FROM norda_fis.apuracao_icms WHERE id_apuracao_icms = 1"), "CLARA");
    abreJanela();
    auto& livros = imprime("1", "2", {janela->chkICMS, janela->chkIPI, janela->chkST, janela->chkDifal}, 4);
    ASSERT_EQ(livros.size(), 4u);
    auto achado = [](const report::Document& d, const std::string& nome) {
        for (const auto& p : d.pages)
            if (const auto* i = p.find(nome)) return i->text;
        return std::string("?");
    };
    auto guardado = [&](const std::string& tabela, const std::string& chave, const std::string& coluna) {
        return text::FormatFloat(",0.00;-,0.00", *text::Decimal::parse(n("SELECT " + coluna + " FROM norda_fis." +
                                                                        tabela + " WHERE " + chave)));
    };
    // The printed value of each line against the stored column.
    struct Linha {
        const char* impresso;
        const char* coluna;
    };
    const Linha icmsIpi[] = {{"ppDebito1Valor", "valor_saida"},   {"ppDebito3Valor", "estorno_credito"},
                             {"ppDebito4Valor", "total_debito"},  {"ppCredito1Valor", "valor_entrada"},
                             {"ppCredito3Valor", "estorno_debito"}, {"ppCredito5Valor", "saldo_credor_periodo_anterior"},
                             {"ppCredito6Valor", "total_credito"}, {"ppSaldos1Valor", "saldo_devedor"},
                             {"ppSaldos2Valor", "deducao"},       {"ppSaldos3Valor", "imposto_recolher"},
                             {"ppSaldos4Valor", "saldo_credor_transportar"}};
    for (const Linha& l : icmsIpi) {
        SCOPED_TRACE(l.coluna);
        EXPECT_EQ(achado(livros[0], l.impresso), guardado("apuracao_icms", "id_apuracao_icms = 1", l.coluna));
        EXPECT_EQ(achado(livros[1], l.impresso), guardado("apuracao_ipi", "id_apuracao_ipi = 1", l.coluna));
    }
    // 5.000,00 carried in and 34,00 of entries against 302,50 of debits.
    EXPECT_EQ(achado(livros[0], "ppSaldos4Valor"), "4.731,50");
    const Linha estados[] = {{"ppDebito2Valor", "outro_debito"},    {"ppDebito3Valor", "estorno_credito"},
                             {"ppDebito4Valor", "total_debito"},    {"ppCredito3Valor", "outro_credito"},
                             {"ppCredito4Valor", "estorno_debito"}, {"ppCredito7Valor", "total_credito"},
                             {"ppSaldos1Valor", "saldo_devedor"},   {"ppSaldos2Valor", "deducao"},
                             {"ppSaldos3Valor", "imposto_recolher"}, {"ppSaldos4Valor", "saldo_credor_transportar"}};
    for (const Linha& l : estados) {
        SCOPED_TRACE(l.coluna);
        EXPECT_EQ(achado(livros[2], l.impresso), guardado("apuracao_icms_st", "id_apuracao_icms_st = 31", l.coluna));
        EXPECT_EQ(achado(livros[3], l.impresso), guardado("apuracao_difal", "id_apuracao_difal = 41", l.coluna));
    }
    // The returns of the DIFAL row, counted in its credit; the guide's value is the amount to pay.
    EXPECT_EQ(achado(livros[3], "ppCredito2Valor"), "4,00");
    // The run's balance of -4 is nothing to pay and 4 of credit to carry, printed and stored alike.
    EXPECT_EQ(achado(livros[3], "ppSaldos3Valor"), "0,00");
    EXPECT_EQ(achado(livros[3], "ppSaldos4Valor"), "4,00");
    EXPECT_EQ(achado(livros[3], "ppGuia1Valor"), "0,00");
    // Every book prints the state registration in its state's shape, as the workbench shows it.
    for (const auto& livro : livros)
        EXPECT_EQ(achado(livro, "ppInscricao"), "28.374.615-7");
    EXPECT_EQ(achado(livros[2], "ppGuia1Valor"), achado(livros[2], "ppSaldos3Valor"));
    EXPECT_EQ(achado(livros[0], "ppGuia1Valor"), "0,00");
    // The CFOP lines are the workbench's summaries.
    auto cfops = [](const report::Document& d, const char* prefixo) {
        std::vector<std::string> out;
        for (const auto& p : d.pages)
            for (const auto* c : p.findAll(std::string(prefixo) + "Cfop")) {
                std::string linha = c->text;
                for (int k = 1; k <= 3; ++k)
                    for (const auto* v : p.findAll(std::string(prefixo) + "Valor" + std::to_string(k)))
                        if (std::abs(v->rect.top() - c->rect.top()) < 1) linha += " " + v->text;
                out.push_back(linha);
            }
        return out;
    };
    EXPECT_EQ(cfops(livros[0], "ppSaidas"), cfopSaidas);
    EXPECT_EQ(cfops(livros[0], "ppEntradas"), cfopEntradas);
    EXPECT_EQ(cfopSaidas.size(), 2u);
}

TEST_F(LivrosTest, TheFourBooksOfAMonthMakeOnePdfWithTheirSectionsInOrder) {
    mes();
    abreJanela();
    auto& livros = imprime("1", "2", {janela->chkICMS, janela->chkIPI, janela->chkST, janela->chkDifal}, 4);
    report::Document todos;
    for (const auto& l : livros)
        todos.pages.insert(todos.pages.end(), l.pages.begin(), l.pages.end());
    const std::string pdf = pasta.filePath("livros.pdf").toStdString();
    report::writePdf(todos, pdf);
    FILE* p = popen(("pdftotext -layout '" + pdf + "' -").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string t;
    char buf[4096];
    for (std::size_t k; (k = fread(buf, 1, sizeof buf, p)) > 0;)
        t.append(buf, k);
    pclose(p);
    std::size_t onde = 0;
    for (const char* secao :
         {"Registro de Apuração do ICMS", "ENTRADAS", "1.00 DO ESTADO", "SAÍDAS", "DE OUTROS ESTADOS",
          "DÉBITO DO IMPOSTO", "CRÉDITO DO IMPOSTO", "APURAÇÃO DE SALDOS", "INFORMAÇÕES COMPLEMENTARES", "OBSERVAÇÕES",
          "Registro de Apuração do IPI", "DO ESTADO", "SAÍDAS", "DÉBITO DO IMPOSTO", "OBSERVAÇÕES",
          "Registro de Apuração do ICMS ST (SP)", "Devolução de Notas de Saída", "INFORMAÇÕES COMPLEMENTARES",
          "Registro de Apuração do DIFAL (PR)", "APURAÇÃO DE SALDOS", "Registro de Apuração do DIFAL (PR)"}) {
        const std::size_t k = t.find(secao, onde);
        ASSERT_NE(k, std::string::npos) << secao << " after " << onde;
        onde = k + 1;
    }
}

TEST_F(LivrosTest, APartialsBooksPrintThePartialsOwnFigures) {
    // March in two halves: the first carried 77,00 of credit into the second.
    apuracao(2, 4, "2024-03-01", false, "2024-03-15");
    apuracao(3, 4, "2024-03-16", false, "2024-03-31");
    exec("INSERT INTO norda_fis.relacionamento_apuracao_icms VALUES (1, 2), (1, 3)");
    exec("UPDATE norda_fis.apuracao_icms SET saldo_credor_transportar = 77 WHERE id_apuracao_icms = 2");
    exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms, "
         "valor, origem) VALUES (701, 3, 10, 5, 'M'), (702, 2, 10, 9, 'M')");
    abreJanela(3);
    janela->SetDataInicial(*text::strToDateTime("16/03/2024"));
    auto& livros = imprime("1", "2", {janela->chkICMS}, 1);
    ASSERT_EQ(livros.size(), 1u);
    const report::Page& saldos = livros[0].pages[2];
    EXPECT_EQ(saldos.find("ppDebito2Valor")->text, "5,00");
    EXPECT_EQ(saldos.find("ppCredito5Valor")->text, "77,00");
    EXPECT_EQ(saldos.find("ppSaldos4Valor")->text, "72,00");
    EXPECT_NE(texto(livros[0]).find("Período: 16/03/2024 a 31/03/2024"), std::string::npos);
    // The month itself counts both halves' entries.
    abreJanela(1);
    auto& mes = imprime("1", "2", {janela->chkICMS}, 1);
    EXPECT_EQ(mes[0].pages[2].find("ppDebito2Valor")->text, "14,00");
}

TEST_F(LivrosTest, TheWorkbenchsPrintButtonOpensTheWindowOverTheMonth) {
    mes();
    altera(1, [&](TF_ApuracaoIcmsIPIDetalhe& d) {
        d.PageControl1->SetActivePage(d.TabSheet4);
        bool aberta = false;
        quandoAberta<TF_Apuracao_icms_ipi>([&](TF_Apuracao_icms_ipi* f) {
            aberta = true;
            EXPECT_EQ(F_Apuracao_icms_ipi, f);
            EXPECT_EQ(f->ActiveControl(), f->NumLivro);
            EXPECT_EQ(f->NumLivro->Value(), 0);
            f->NumLivro->SetText("1");
            f->NumFolha->SetText("2");
            f->chkST->SetChecked(true);
            dialogs.expectPrint(pasta.filePath("st.pdf").toStdString());
            f->B_Imprime->Click();
            ASSERT_EQ(f->Livros.size(), 1u);
            EXPECT_EQ(f->Livros[0].pages[0].find("ppTitulo")->text, "Registro de Apuração do ICMS ST (SP)");
            EXPECT_NE(texto(f->Livros[0]).find("Período: 01/03/2024 a 31/03/2024"), std::string::npos);
            f->B_Sair->Click();
        });
        clica(d.btnImprimirApuracao);
        EXPECT_TRUE(aberta);
        EXPECT_EQ(F_Apuracao_icms_ipi, nullptr);
    });
}

} // namespace
