// The demo's last step: the 3.1.6 file of the last closed 2024 month of the demo company, made by
// its exporter window as the workbench will start it, with a picture of the window; its block E
// is checked against its documents (the table is printed; a rule that fails ends it with 1). Then
// every EFD file the demo left in the folder (EFD-*.txt, of every layout) is checked by the
// validator's rules, a table per file; a failure that is not among the known ones below, or a
// known one that is gone, ends it with 1, naming the file and the rule.
//   efd-316-demo --conninfo LINE --out FOLDER
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/report/Layout.h"
#include "platform/report/Painter.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/efd/support/RegrasBlocoE.h"
#include "tests/efd/support/RegrasValidador.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <QApplication>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

class Mensagens : public ui::ScriptedDialogs {
protected:
    int show(const ui::Message& m) override {
        std::printf("efd-316-demo: %s\n", ui::describe(m).c_str());
        // The clerk loads the inventory (says Yes to its confirmation) and declines the report.
        if (m.text.rfind("A Opção de Inclusão", 0) == 0) return ui::mrYes;
        return (m.buttons & ui::mbNo) ? ui::mrNo : ui::mrOk;
    }
};

// The failures the demo's files still have, each being mended: file, rule, count. The table only
// shrinks: a new failure and a listed one that is gone both end the demo with 1.
struct Conhecida {
    const char* arquivo;
    const char* regra;
    std::size_t falhas;
};
const std::vector<Conhecida> kConhecidas = {
};

std::string lido(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The names of the folder's EFD files (EFD-*.txt), sorted.
std::vector<std::string> ArquivosEfd(const std::string& pasta) {
    namespace fs = std::filesystem;
    std::vector<std::string> nomes;
    for (const auto& f : fs::directory_iterator(pasta)) {
        const std::string nome = f.path().filename().string();
        if (f.is_regular_file() && nome.rfind("EFD-", 0) == 0 && f.path().extension() == ".txt") nomes.push_back(nome);
    }
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// Every EFD file of the folder by the validator's rules, each file's table printed; true when the
// failures are the known ones.
bool VerificaArquivosDaPasta(const std::string& pasta) {
    const std::vector<std::string> nomes = ArquivosEfd(pasta);
    std::map<std::pair<std::string, std::string>, std::size_t> conhecidas;
    for (const auto& c : kConhecidas)
        conhecidas[{c.arquivo, c.regra}] = c.falhas;
    std::map<std::pair<std::string, std::string>, std::size_t> agora;
    std::vector<std::string> erros;
    for (const auto& nome : nomes) {
        const std::string arquivo = lido(pasta + "/" + nome);
        const std::string codVer = arquivo.size() > 9 ? arquivo.substr(6, 3) : "?";
        const auto r = efdtest::ValidaArquivo(arquivo);
        const auto porRegra = efdtest::FalhasPorRegra(r);
        std::size_t total = 0;
        for (const auto& [regra, n] : porRegra) {
            agora[{nome, regra}] = n;
            total += n;
        }
        std::printf("efd-316-demo: %s (COD_VER %s) by the validator's rules: %zu failures\n%s", nome.c_str(),
                    codVer.c_str(), total, efdtest::TabelaValidador(r).c_str());
        for (const auto& [regra, n] : porRegra) {
            const auto it = conhecidas.find({nome, regra});
            if (it == conhecidas.end() || it->second != n)
                erros.push_back(nome + ": rule \"" + regra + "\" fails " + std::to_string(n) + " times (known: " +
                                std::to_string(it == conhecidas.end() ? 0 : it->second) + ")");
        }
    }
    for (const auto& [chave, n] : conhecidas)
        if (!agora.count(chave) && std::find(nomes.begin(), nomes.end(), chave.first) != nomes.end())
            erros.push_back(chave.first + ": rule \"" + chave.second + "\" no longer fails (known: " +
                            std::to_string(n) + "): take its row out");
    std::size_t abertas = 0;
    for (const auto& [chave, n] : agora)
        abertas += n;
    if (abertas == 0)
        std::printf("efd-316-demo: %zu EFD files checked, no failures\n", nomes.size());
    else
        std::printf("efd-316-demo: %zu EFD files checked, %zu failures, all of them in the table of known failures%s\n",
                    nomes.size(), abertas, erros.empty() ? "" : " but for those below");
    for (const auto& e : erros)
        std::fprintf(stderr, "efd-316-demo: %s\n", e.c_str());
    if (!erros.empty()) {
        std::string linhas;
        for (const auto& [chave, n] : agora)
            linhas += "    {\"" + chave.first + "\", \"" + chave.second + "\", " + std::to_string(n) + "},\n";
        std::fprintf(stderr, "efd-316-demo: the known failures as they read now:\n%s", linhas.c_str());
    }
    return erros.empty();
}

// The documents of the file, as keys "IND_OPER|SER|NUM_DOC": C100, C500 and D100 one each, the model
// 02 summaries of C300 one per number of their range.
std::string ChavesDosDocumentos(const std::vector<std::vector<std::string>>& linhas) {
    std::string chaves;
    auto junta = [&](const std::string& oper, const std::string& serie, const std::string& numero) {
        chaves += (chaves.empty() ? "" : ",") + oper + "|" + serie + "|" + numero;
    };
    auto campo = [](const std::vector<std::string>& l, std::size_t i) { return i < l.size() ? l[i] : std::string(); };
    for (const auto& l : linhas) {
        if (l.empty()) continue;
        if (l[0] == "C100") junta(campo(l, 1), campo(l, 6), campo(l, 7));
        if (l[0] == "C500") junta(campo(l, 1), campo(l, 6), campo(l, 9));
        if (l[0] == "D100") junta(campo(l, 1), campo(l, 6), campo(l, 8));
        if (l[0] == "C300") {
            const long ini = std::atol(campo(l, 4).c_str()), fim = std::atol(campo(l, 5).c_str());
            for (long n = ini; n > 0 && n <= fim && n - ini < 1000; ++n) junta("1", campo(l, 2), std::to_string(n));
        }
    }
    return chaves;
}

// One line per EFD file of the folder: the companies it declares (the registration group of its 0000,
// each with the number of its documents the file holds), E110's VL_TOT_DEBITOS and DEB_ESP beside
// the ICMS of its documents' exits, and whether its block E keeps the guide's rules. The table is
// printed and written to tabela-efd.txt; false when a file's block E breaks a rule.
bool TabelaDosMeses(db::Database& banco, const std::string& pasta) {
    const std::vector<std::string> nomes = ArquivosEfd(pasta);
    db::Query q(banco);
    q.SQL.SetText("SELECT e.codigo_empresa, count(n.id_nota_fiscal) AS documentos"
                  "  FROM norda_fis.empresa e"
                  "  LEFT JOIN norda_nfe.nota_fiscal n ON n.codigo_empresa = e.codigo_empresa"
                  "   AND CASE n.tipo_documento WHEN 1 THEN n.data_emissao ELSE n.data_saida_entrada END"
                  "       >= to_date(:inicio, 'DDMMYYYY')"
                  "   AND CASE n.tipo_documento WHEN 1 THEN n.data_emissao ELSE n.data_saida_entrada END"
                  "       < to_date(:fim, 'DDMMYYYY') + 1"
                  "   AND n.tipo_documento::text || '|' || coalesce(trim(n.serie), '') || '|' || trim(n.documento)"
                  "       = ANY (string_to_array(:chaves, ','))"
                  " WHERE norda.so_numero(e.cgc) = :cnpj AND norda.so_numero(e.inscricao_estadual) = :ie"
                  " GROUP BY e.codigo_empresa ORDER BY e.codigo_empresa");
    const char* formato = "%-16s %-7s %-30s %15s  %19s  %15s  %10s  %s\n";
    char linha[512];
    std::snprintf(linha, sizeof linha, formato, "arquivo", "COD_VER", "empresas (documentos no arquivo)",
                  "documentos da 2", "E110 VL_TOT_DEBITOS", "ICMS das saidas", "DEB_ESP", "bloco E");
    std::string tabela = linha;
    bool todas = true;
    for (const auto& nome : nomes) {
        const std::string arquivo = lido(pasta + "/" + nome);
        const auto linhas = efdtest::Linhas(arquivo);
        std::vector<std::string> r0000;
        for (const auto& l : linhas)
            if (!l.empty() && l[0] == "0000") r0000 = l;
        if (r0000.size() < 10) continue;
        q.ParamByName("inicio").AsString(r0000[3]);
        q.ParamByName("fim").AsString(r0000[4]);
        q.ParamByName("chaves").AsString(ChavesDosDocumentos(linhas));
        q.ParamByName("cnpj").AsString(r0000[6]);
        q.ParamByName("ie").AsString(r0000[9]);
        q.Open();
        std::string empresas;
        long daPlanta = 0;
        for (; !q.Eof(); q.Next()) {
            const long codigo = static_cast<long>(q.FieldByName("CODIGO_EMPRESA").AsInteger());
            const long n = static_cast<long>(q.FieldByName("DOCUMENTOS").AsInteger());
            empresas += (empresas.empty() ? "" : ", ") + std::to_string(codigo) + " (" + std::to_string(n) + ")";
            if (codigo == 2) daPlanta = n;
        }
        q.Close();
        const auto regras = efdtest::RegrasBlocoE(arquivo);
        const bool iguais = efdtest::TodasIguais(regras);
        todas = todas && iguais;
        std::string debitos = "-", documentos = "-", debEsp = "-";
        for (const auto& r : regras) {
            if (r.regra.rfind("E110 VL_TOT_DEBITOS", 0) == 0) {
                debitos = r.noArquivo;
                documentos = r.pelosDocumentos;
            }
            if (r.regra.rfind("E110 DEB_ESP", 0) == 0) debEsp = r.noArquivo;
        }
        std::snprintf(linha, sizeof linha, formato, nome.c_str(), r0000[1].c_str(), empresas.c_str(),
                      std::to_string(daPlanta).c_str(), debitos.c_str(), documentos.c_str(), debEsp.c_str(),
                      iguais ? "as regras valem" : "DIFERENTE");
        tabela += linha;
        if (!iguais)
            for (const auto& r : regras)
                if (!r.igual) tabela += "    " + r.regra + ": " + r.noArquivo + " / " + r.pelosDocumentos + "\n";
    }
    std::printf("efd-316-demo: the EFD files of the demo, their companies and block E\n%s", tabela.c_str());
    std::ofstream(pasta + "/tabela-efd.txt", std::ios::binary) << tabela;
    return todas;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CaminhoDllInscricao = DLLINSC_DIR;
    std::string conninfo, pasta = ".";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--conninfo") == 0) conninfo = argv[i + 1];
        if (std::strcmp(argv[i], "--out") == 0) pasta = argv[i + 1];
    }
    try {
        db::Database banco("Data_Base");
        banco.Params = {"SERVER NAME=" + conninfo};
        banco.Open();
        db::Query q(banco);
        q.SQL.SetText("SELECT id_apuracao_icms, codigo_empresa, data_inicial, data_final, codigo_conta_contabil,"
                      "       e.gera_bloco_1010_efd_fiscal"
                      "  FROM norda_fis.apuracao_icms a JOIN norda_fis.empresa e USING (codigo_empresa)"
                      " WHERE a.codigo_empresa = 1 AND a.tipo = 'P' AND a.data_fechamento IS NOT NULL"
                      "   AND a.data_inicial >= DATE '2024-01-01' AND a.data_inicial < DATE '2025-01-01'"
                      " ORDER BY a.data_inicial DESC");
        q.Open();
        if (q.Eof()) throw std::runtime_error("the demo has no closed month of 2024");
        const auto inicio = q.FieldByName("DATA_INICIAL").AsDateTime();
        const std::string mes = q.FieldByName("DATA_INICIAL").AsString().substr(3, 2);
        const std::string caminho = pasta + "/EFD-" + mes + ".txt";

        // The clerk reads every message (printed here) and answers No to the inconsistency question.
        Mensagens dialogs;
        auto* f = ui::CreateForm<TF_ExportacaoEFD316>(
            nullptr, static_cast<int>(q.FieldByName("CODIGO_EMPRESA").AsInteger()),
            static_cast<int>(q.FieldByName("ID_APURACAO_ICMS").AsInteger()),
            static_cast<int>(q.FieldByName("GERA_BLOCO_1010_EFD_FISCAL").AsInteger()), inicio,
            q.FieldByName("DATA_FINAL").AsDateTime(), caminho, q.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant());
        q.Close();
        f->Show();
        ui::SaveScreenshot(*f, pasta + "/90-F_ExportacaoEFD316.png", true);
        // Block H: the month's inventory from the system's stock, loaded into the grid to be checked.
        f->CheckBox2->SetChecked(true);
        f->SpeedButton1->Click();
        ui::SaveScreenshot(*f, pasta + "/92-F_ExportacaoEFD316-inventario.png", true);
        static_cast<QToolButton*>(f->B_Imprime)->click();
        const bool gerado = f->Resultado() == frame::ResultadoExportacao::Gerado;
        // The inconsistency report the clerk declined, as it would print (its first page), on the
        // parameters of the run.
        f->Q_Inscricao.Open();
        if (!f->Q_Inscricao.Eof()) report::savePng(report::layOut(f->RB_Inscricao), 0, pasta + "/91-RB_Inscricao.png");
        f->Q_Inscricao.Close();
        f->Free();
        std::printf("efd-316-demo: %s %s\n", gerado ? "generated" : "did not generate", caminho.c_str());
        if (!gerado) return 1;
        // Its block E against its own documents, by the guide's rules.
        const auto regras = efdtest::RegrasBlocoE(lido(caminho));
        const bool iguais = efdtest::TodasIguais(regras);
        std::printf("efd-316-demo: block E against the documents %s\n%s", iguais ? "ties" : "DOES NOT TIE",
                    efdtest::TabelaRegras(regras).c_str());
        // Every EFD file the demo left, of every layout.
        const bool validos = VerificaArquivosDaPasta(pasta);
        // The months side by side: the companies each file declares and block E of every one.
        const bool blocosE = TabelaDosMeses(banco, pasta);
        return iguais && validos && blocosE ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "efd-316-demo: %s\n", e.what());
        return 1;
    }
}
