#pragma once
// What a month's assessment stores beside its documents, for the block-E cases of every layout:
// ICMS adjustment items with a history of their own, an item's process (E112) and documents (E113),
// a state's substitution assessment (E200 to E250) and the IPI adjustment items (E520, E530). The
// caller gives every id; amounts are decimal texts. The test empties norda_fis.historico_icms,
// norda_fis.historico_ipi and norda_fis.tabela_obrigacao_icms with its other tables.
#include "platform/db/Database.h"

#include <string>

namespace efdtest {

class AjustesApuracao {
public:
    explicit AjustesApuracao(db::Database& banco) : banco_(banco) {}

    struct Item {
        int id = 0; // the item's and its history's id
        std::string codigo;
        std::string valor;
        char tipoHistorico = 'D'; // C credit, D debit, E deduction, T informative
        std::string origem = "M"; // empty: none stored (an item typed before the origin was kept)
        int automatico = 0;
        std::string tipoAjuste{};
        int estorno = 0;
        int extra = 0; // the history is paid or due outside the assessment
        int efdGia = 1;
        std::string observacao{};
    };
    // An ICMS adjustment item of the assessment `apuracao`; its history is "HISTORICO <id>".
    void item(int apuracao, const Item& i) {
        const std::string h = std::to_string(i.id);
        exec("INSERT INTO norda_fis.historico_icms (id_historico_icms, descricao, tipo, estorno, extra_apuracao, efd_gia)"
             " VALUES (" + h + ", 'HISTORICO " + h + "', '" + i.tipoHistorico + "', " + std::to_string(i.estorno) +
             ", " + std::to_string(i.extra) + ", " + std::to_string(i.efdGia) + ")");
        exec("INSERT INTO norda_fis.apuracao_icms_item (id_apuracao_icms_item, id_apuracao_icms, id_historico_icms,"
             " codigo_ajuste, valor, observacao, origem, automatico, tipo_ajuste) VALUES (" + h + ", " +
             std::to_string(apuracao) + ", " + h + ", '" + i.codigo + "', " + i.valor + ", " + texto(i.observacao) +
             ", " + texto(i.origem) + ", " + std::to_string(i.automatico) + ", " + texto(i.tipoAjuste) + ")");
    }

    struct Processo {
        std::string documentoArrecadacao{};
        std::string numero{};
        std::string origem = "9"; // 0 Sefaz, 1 federal court, 2 state court, 9 other
        std::string descricao{};
        std::string complemento{};
    };
    // The process or collection document `id` of the item `item`.
    void processo(int item, int id, const Processo& p) {
        exec("INSERT INTO norda_fis.historico_icms_inf_adicionais (id_hist_icms_adicionais, id_apuracao_icms_item,"
             " documento_arrecadacao, numero_processo, origem_processo, descricao, descricao_complementar) VALUES (" +
             std::to_string(id) + ", " + std::to_string(item) + ", " + texto(p.documentoArrecadacao) + ", " +
             texto(p.numero) + ", " + texto(p.origem) + ", " + texto(p.descricao) + ", " + texto(p.complemento) + ")");
    }

    struct Documento {
        int id = 0; // the document's and its one item line's id
        long emitente = 0;
        int modelo = 24; // norda_fis.modelo_documento_efd: 1 is "01", 24 "55", 29 "65"
        std::string serie = "1";
        std::string subserie{};
        std::string numero;
        std::string emissao;  // "2023-03-11"
        std::string produto;  // the item line's material is this product's
        std::string valor;    // the line's share of the item's value
    };
    // A document of the item `item` with one item line.
    void documento(int item, const Documento& d) {
        const std::string id = std::to_string(d.id);
        exec("INSERT INTO norda_fis.historico_icms_doc (id_historico_icms_doc, id_apuracao_icms_item,"
             " id_entidade_emitente, numero_documento, tipo, serie, subserie, emissao, modelo) VALUES (" + id + ", " +
             std::to_string(item) + ", " + std::to_string(d.emitente) + ", " + d.numero + ", 'E', " + texto(d.serie) +
             ", " + texto(d.subserie) + ", '" + d.emissao + "', " + std::to_string(d.modelo) + ")");
        exec("INSERT INTO norda_fis.historico_icms_doc_itens (id_doc_item, id_historico_icms_doc, codigo_material,"
             " valor_ajuste) SELECT " + id + ", " + id + ", codigo_material, " + d.valor +
             " FROM norda_ven.produto WHERE codigo_produto = '" + d.produto + "'");
    }

    // The obligation code 000 ("ICMS A RECOLHER") the guides below name, as id 1.
    void obrigacaoIcms() { exec("INSERT INTO norda_fis.tabela_obrigacao_icms VALUES (1, '000', 'ICMS A RECOLHER')"); }

    struct ST {
        int id = 0;
        std::string uf;
        std::string retencao = "0"; // valor_saida
        std::string aRecolher = "0";
        std::string extraApuracao = "0";
        std::string vencimento; // "2023-04-10"
        std::string receita = "100099";
    };
    // The substitution assessment of a state in the assessment `apuracao` (a month or a partial),
    // its guide under obligation 1 (obrigacaoIcms).
    void st(int apuracao, const ST& s) {
        exec("INSERT INTO norda_fis.apuracao_icms_st (id_apuracao_icms_st, id_apuracao_icms, uf, valor_saida,"
             " imposto_recolher, valor_icms_extra_apuracao_st, id_tabela_obrigacao_icms, codigo_receita_efd,"
             " data_vencimento_recolher) VALUES (" + std::to_string(s.id) + ", " + std::to_string(apuracao) + ", '" +
             s.uf + "', " + s.retencao + ", " + s.aRecolher + ", " + s.extraApuracao + ", 1, '" + s.receita + "', '" +
             s.vencimento + "')");
    }

    // The IPI assessment of the assessment `apuracao` (a month or a partial), with no figures of its own.
    void apuracaoIpi(int apuracao) {
        exec("INSERT INTO norda_fis.apuracao_ipi (id_apuracao_ipi, codigo_empresa) VALUES (" +
             std::to_string(apuracao) + ", 1)");
    }
    struct ItemIpi {
        int id = 0; // the item's and its history's id
        char tipoHistorico = 'C';
        int estorno = 0;
        std::string codigoHistorico; // the history's code, COD_AJ when the item has none
        std::string codigo{};        // the item's own code
        std::string valor;
        std::string observacao{};
    };
    // An IPI adjustment item of the IPI assessment `apuracao`, with a history of its own.
    void itemIpi(int apuracao, const ItemIpi& i) {
        const std::string h = std::to_string(i.id);
        exec("INSERT INTO norda_fis.historico_ipi (id_historico_ipi, descricao, codigo_ajuste, tipo, estorno) VALUES (" +
             h + ", 'HISTORICO IPI " + h + "', '" + i.codigoHistorico + "', '" + i.tipoHistorico + "', " +
             std::to_string(i.estorno) + ")");
        exec("INSERT INTO norda_fis.apuracao_ipi_item (id_apuracao_ipi_item, id_apuracao_ipi, id_historico_ipi, valor,"
             " codigo_ajuste, observacao) VALUES (" + h + ", " + std::to_string(apuracao) + ", " + h + ", " + i.valor +
             ", " + texto(i.codigo) + ", " + texto(i.observacao) + ")");
    }

private:
    void exec(const std::string& sql) { banco_.Execute(sql); }
    // A text column's value: NULL when empty.
    static std::string texto(const std::string& v) { return v.empty() ? "NULL" : "'" + v + "'"; }

    db::Database& banco_;
};

} // namespace efdtest
