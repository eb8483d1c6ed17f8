// The fixture month of the 2015 layout (COD_VER 009): March 2015 of company 1, assessed and closed by
// the run, block K not asked for and no CIAP or inventory. The 2015 tests write it.
#pragma once

#include "efd/v005-009/Leiautes.h"
#include "frame/U_RotinasBanco.h"
#include "tests/efd/support/AjustesApuracao.h"
#include "tests/efd/support/Mes316Test.h"
#include "tests/efd/support/MesDaFamiliaC100.h"
#include "tests/efd/support/MesDoBloco0.h"
#include "tests/efd/support/MesDosBlocos.h"
#include "tests/efd/support/VerificaBloco9.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace efd009test {

// The codes `registro` lines declare more than once (their second field): 0460's COD_OBS, which the
// validator takes once.
inline std::vector<std::string> Repetidos(const std::string& arquivo, const std::string& registro) {
    std::vector<std::string> vistos, repetidos;
    for (const auto& l : efdtest::Linhas(arquivo)) {
        if (l.size() < 2 || l[0] != registro) continue;
        if (std::find(vistos.begin(), vistos.end(), l[1]) != vistos.end()) repetidos.push_back(l[1]);
        vistos.push_back(l[1]);
    }
    return repetidos;
}

// The lines of `filhos` written under a `pai` line of situation 02 to 05 (its COD_SIT at `situacao`),
// as "NUM_DOC|child": the guide writes a cancelled, denied or voided document alone.
inline std::vector<std::string> SobCancelados(const std::string& arquivo, const std::string& pai, std::size_t situacao,
                                              std::size_t numero, const std::vector<std::string>& filhos) {
    std::vector<std::string> out;
    std::string cancelado;
    for (const auto& l : efdtest::Linhas(arquivo)) {
        if (l.empty()) continue;
        if (l[0] == pai) {
            const std::string sit = l.size() > situacao ? l[situacao] : std::string();
            cancelado = (sit == "02" || sit == "03" || sit == "04" || sit == "05") ? l.at(numero) : std::string();
        } else if (l[0][0] != pai[0] || l[0] < pai) {
            cancelado.clear();
        } else if (!cancelado.empty() && std::find(filhos.begin(), filhos.end(), l[0]) != filhos.end()) {
            out.push_back(cancelado + "|" + l[0]);
        }
    }
    return out;
}

// The C114 lines (by the note's NUM_DOC) written under a C100 without its C110 line: C114 is a child
// of C110.
inline std::vector<std::string> C114SemC110(const std::string& arquivo) {
    std::vector<std::string> out;
    std::string nota;
    bool c110 = false;
    for (const auto& l : efdtest::Linhas(arquivo)) {
        if (l.empty()) continue;
        if (l[0] == "C100") nota = l.at(7), c110 = false;
        if (l[0] == "C110") c110 = true;
        if (l[0] == "C114" && !c110) out.push_back(nota);
    }
    return out;
}

// The C100 notes (NUM_DOC) whose VL_IPI is not the sum of their C190 lines' VL_IPI, where those
// carry any: "NUM_DOC|VL_IPI|sum".
inline std::vector<std::string> IpiForaDoC190(const std::string& arquivo) {
    const auto centavos = [](std::string v) -> long long {
        if (v.empty()) return 0;
        std::erase(v, '.');
        const auto virgula = v.find(',');
        if (virgula == std::string::npos) return std::stoll(v) * 100;
        std::string dec = v.substr(virgula + 1);
        dec.resize(2, '0');
        return std::stoll(v.substr(0, virgula)) * 100 + std::stoll(dec);
    };
    std::vector<std::string> out;
    std::vector<std::string> nota;
    long long soma = 0;
    const auto fecha = [&] {
        if (!nota.empty() && soma != 0 && centavos(nota.at(24)) != soma)
            out.push_back(nota.at(7) + "|" + nota.at(24) + "|" + std::to_string(soma));
        nota.clear();
        soma = 0;
    };
    for (const auto& l : efdtest::Linhas(arquivo)) {
        if (l.empty()) continue;
        if (l[0] == "C100" || l[0] == "C990") fecha();
        if (l[0] == "C100") nota = l;
        if (l[0] == "C190" && !nota.empty()) soma += centavos(l.at(10));
    }
    fecha();
    return out;
}

// The voided NFC-e numbers C100 lists (model 65, situation 05): the guides of 2015 and before admit
// situation 05 for the NF-e alone.
inline std::size_t NfceInutilizadas(const std::string& arquivo) {
    std::size_t n = 0;
    for (const auto& l : efdtest::Linhas(arquivo))
        if (l.size() > 5 && l[0] == "C100" && l[4] == "65" && l[5] == "05") ++n;
    return n;
}

class Mes009Test : public efdtest::Mes316Test {
protected:
    explicit Mes009Test(std::string prefixo = "efd009_mes_", const std::string& outrasTabelas = {})
        : Mes316Test(std::move(prefixo),
                     outrasTabelas +
                         ", norda.parametro_log, norda_fis.bem, norda_fis.categoria_bem, norda_ger.objeto_custo,"
                         " norda_fis.conta_contabil, norda_fis.substituto_tributario, norda_mat.categoria_nota_entrada,"
                         " norda_mat.almoxarifado, norda_pec.ordem_compra_gado, norda_fin.pdv,"
                         " norda_fis.tipo_totalizador_ecf, norda_fis.inutilizacao_cte, norda_fin.titulo_pagar,"
                         " norda_fis.tabela_obrigacao_icms, norda_fis.historico_icms, norda_fis.historico_ipi,"
                         " norda_mat.inutilizacao_nfe, norda_pdv.inutilizacao_nfce, norda_ven.parametros",
                     {"norda_fis.sq_observacao_livro"}) {}

    void SetUp() override {
        Mes316Test::SetUp();
        CaminhoDllInscricao = DLLINSC_DIR;
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 1");
        usaLeiaute(efd214::Leiaute214(), "2015-03-01");
    }
    void TearDown() override {
        exec("UPDATE norda.config_norda SET validar_inscricao_estadual = 0");
        CaminhoDllInscricao.clear();
        Mes316Test::TearDown();
    }

    efdtest::AjustesApuracao aj{database};

    // The month, of the 2016 to 2020 fixture builders and what the 2015 file adds:
    // - block 0's (tests/efd/support/MesDoBloco0.h): a participant per case of the registration
    //   choice, a sale with ICMS-ST to SP, where the company is a registered substitute, an item
    //   without NCM, a sale with an observation and an NFC-e with one; the chamber bought for the CIAP
    //   months before has no instalment in the month;
    // - block C's other groups: the printer without a model with three Z reductions on the 15th and
    //   two on the 22nd, an electricity bill and a cancelled one;
    // - block D's CT-e, voided CT-e number and telephone bill (MesDosBlocos::transportes);
    // - the notes of the C100 family (tests/efd/support/MesDaFamiliaC100.h): freight modes 1 and 2
    //   (the others 0), situations 02, 03 and 08, a return with an observation, a model 01 purchase with
    //   two titles;
    // - voided NF-e numbers 5110 and 5111 and NFC-e number 31, an import of model 01 with its
    //   declaration and drawback act, two sales of equal totals with IPI in 5101;
    // - the assessment: a debit and a credit the clerk typed, SP's ST and an IPI debit and credit.
    // The month `m` ("2015-03"), assessed on the 4th of the next one and closed on the 5th, after
    // `antesDaApuracao` (given the assessment's id) added what an older layout's month adds.
    int mes(const std::string& m = "2015-03", const std::function<void(int)>& antesDaApuracao = {}) {
        const int ano = std::stoi(m.substr(0, 4)), mesDoAno = std::stoi(m.substr(5, 2));
        const std::string seguinte = mesDoAno == 12
                                         ? std::to_string(ano + 1) + "-01"
                                         : m.substr(0, 5) + (mesDoAno < 9 ? "0" : "") + std::to_string(mesDoAno + 1);
        efdtest::MesDoBloco0 bloco0(database, fx, m);
        bloco0.grupo();
        bloco0.documentos();
        exec("DELETE FROM norda_fis.conta_corrente_ciap");
        bloco0.observacoes();
        bloco0.cuponsContasECfe();
        // The month's assessment would count what the 2015 file has no line of: the SAT coupons (no
        // C800). The branch's note stays: the file covers the registration group, as the assessment.
        exec("DELETE FROM norda_pdv.cupom");
        exec("DELETE FROM norda_nfe.nota_fiscal WHERE modelo = '59'");
        // Two reductions of the printer on the 22nd: coupon 380 is the first's (COO 400), 450 the
        // second's.
        exec(
            "INSERT INTO norda_fis.reducao_z (id_reducao_z, codigo_empresa, sequencial_pdv, data, cro, crz, numero_coo,"
            " grande_total, venda_bruta) VALUES (4, 1, 1, '" +
            m +
            "-22 12:00', 1, 34, 400, 150300.00, 60.00),"
            " (5, 1, 1, '" +
            m + "-22 18:00', 1, 35, 500, 150360.00, 60.00)");
        exec("INSERT INTO norda_fis.reducao_z_item (id_reducao_z_item, id_reducao_z, id_tipo_totalizador_ecf,"
             " valor_acumulado) VALUES (5, 4, 1, 60.00), (6, 5, 1, 60.00)");
        for (const char* numero : {"380", "450"})
            fx.notaSaida({.empresa = 1, .modelo = "2D", .serie = "ECF1", .numero = numero, .emissao = m + "-22"})
                .item({.quantidade = "2", .valorUnitario = "30.00"});
        efdtest::MesDosBlocos blocos(database, fx, m);
        blocos.transportes(std::stol(value("SELECT id_nota_fiscal FROM norda_nfe.nota_fiscal"
                                           " WHERE observacoes = 'ICMS-ST RECOLHIDO PARA A UF DE DESTINO'")));
        efdtest::MesDaFamiliaC100(database, fx, m).notas();

        exec(
            "INSERT INTO norda_ven.parametros (codigo_empresa, serie, serie_devolucao_entrada, serie_dev_materia_prima,"
            " serie_nfse, serie_materia_prima, serie_devolucao_saida) VALUES (1, '1', '5', '6', '7', '2', '3')");
        exec("INSERT INTO norda_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial,"
             " numero_final, data_criacao, indicador_operacao) VALUES (1, 1, '1', 5110, 5111, '" +
             m + "-14', NULL)");
        exec("INSERT INTO norda_pdv.inutilizacao_nfce VALUES (1, 1, '4', 31, 31, '" + m + "-17')");
        const long importacao = fx.notaEntrada({.empresa = 1, .modelo = "01", .numero = "953", .emissao = m + "-09"})
                                    .item({.quantidade = "3", .valorUnitario = "10.00"})
                                    .item({.quantidade = "2", .valorUnitario = "10.00"})
                                    .id();
        exec("UPDATE norda_nfe.nota_fiscal SET importacao = 1, cod_doc_imp = 0, num_acdraw = '20150001',"
             " numero_declaracao_importacao = '1503456789' WHERE id_nota_fiscal = " +
             std::to_string(importacao));
        for (const char* dia : {"03", "05"})
            fx.notaSaida({.empresa = 1, .emissao = m + "-" + dia})
                .item({.quantidade = "10", .valorUnitario = "25.00", .cfop = "5101", .aliquotaIpi = "10"});

        const int id = insereApuracao();
        const std::string a = std::to_string(id);
        aj.item(id, {.id = 901, .codigo = "MS000010", .valor = "40.00"});
        aj.item(id, {.id = 902, .codigo = "MS020010", .valor = "15.00", .tipoHistorico = 'C'});
        aj.apuracaoIpi(id);
        aj.itemIpi(id, {.id = 1,
                        .tipoHistorico = 'D',
                        .codigoHistorico = "199",
                        .valor = "7.00",
                        .observacao = "Ressarcimento de IPI"});
        aj.itemIpi(id, {.id = 2,
                        .tipoHistorico = 'C',
                        .codigoHistorico = "099",
                        .valor = "2.50",
                        .observacao = "Credito extemporaneo"});
        exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')");
        exec("UPDATE norda_fis.apuracao_icms SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '310',"
             " data_vencimento_recolher = DATE '" +
             seguinte + "-10' WHERE id_apuracao_icms = " + a);
        if (antesDaApuracao) antesDaApuracao(id);
        value("SELECT demo.apura_mes(" + a + ", timestamp '" + seguinte + "-04 09:00')");
        exec("UPDATE norda_fis.apuracao_icms_st SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '100099',"
             " data_vencimento_recolher = DATE '" +
             seguinte + "-10' WHERE id_apuracao_icms = " + a);
        // The CT-e to a consumer in SP carries the destination's share, which the run keeps apart
        // though the 2015 file has no record of it.
        exec("UPDATE norda_fis.apuracao_difal SET id_tabela_obrigacao_icms = 1, codigo_receita_efd = '100102',"
             " data_vencimento_recolher = DATE '" +
             seguinte + "-10' WHERE id_apuracao_icms = " + a);
        value("SELECT demo.fecha_mes(" + a + ", timestamp '" + seguinte + "-05 16:00')");
        return id;
    }
};

} // namespace efd009test
