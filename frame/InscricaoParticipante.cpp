#include "frame/InscricaoParticipante.h"

#include "frame/U_RotinasBanco.h"
#include "platform/db/Query.h"
#include "platform/text/Strings.h"

namespace frame {

namespace {

// The entity's own registration without its punctuation ("ISENTO" gives a blank) and its state.
const char* const kEntidade = R"(
SELECT trim(regexp_replace(translate(e.rg_inscricao, './-', ''), 'isento', ' ', 'gi')) AS id_st, e.uf AS uf_st
  FROM norda_ven.entidade e
 WHERE e.id_entidade = CAST(:id_entidade AS numeric)
)";

std::string texto(const db::Variant& v) {
    return v.isNull() ? std::string() : v.toString();
}

} // namespace

void IncluiClausulaIN(db::Database& banco, int chave, const db::Variant& caracter, const db::Variant& numero) {
    db::Query q(banco);
    q.SQL.Add("INSERT INTO norda.clausula_in (chave, caracter, numero) VALUES (:chave, :caracter, :numero)");
    q.ParamByName("chave").AsInteger(chave);
    q.ParamByName("caracter").AsVariant(caracter.isNull() ? caracter : db::Variant(caracter.toString()));
    q.ParamByName("numero").AsVariant(numero.isNull() ? numero : db::Variant(numero.toDecimal()));
    q.ExecSQL();
}

std::string EscolheInscricao(db::Database& banco, const std::string& tipo, const std::string& origem,
                             const std::string& inscricao, const std::string& uf, const db::Variant& idEntidade) {
    if (tipo != "J" || origem == "FE") return inscricao;
    const db::Variant validar = BuscaConfiguracao("validar_inscricao_estadual");
    if (validar.isNull() || validar.toInt() != 1) return inscricao;
    const bool invalida = ValidaInscricaoEstadual(inscricao, uf) == 1;
    if (!invalida && uf != "PE") return inscricao;

    db::Query ent(banco);
    ent.Name = "Q_entidade";
    ent.SQL.SetText(kEntidade);
    ent.ParamByName("id_entidade").AsVariant(idEntidade);
    ent.Open();
    const std::string idSt = ent.Eof() ? std::string() : texto(ent.FieldByName("id_st").AsVariant());
    const std::string ufSt = ent.Eof() ? std::string() : texto(ent.FieldByName("uf_st").AsVariant());
    ent.Close();
    if (!invalida && text::Trim(idSt) == text::Trim(inscricao)) return inscricao;
    if (ValidaInscricaoEstadual(idSt, ufSt) == 1) IncluiClausulaIN(banco, 7, db::Variant("I"), idEntidade);
    return idSt;
}

void MontaRelatorioInscricao(report::Report& relatorio, report::RowSource& linhas) {
    relatorio.data = &linhas;
    auto& grupo = relatorio.addGroup("RELATORIO");
    auto& titulo = grupo.header().add<report::DataText>("Titulo", 0, 0, 718, 18);
    titulo.field = "RELATORIO";
    titulo.font.bold = true;
    const struct {
        const char* nome;
        const char* legenda;
        const char* valor;
        double esquerda, largura;
    } colunas[] = {{"Codigo", "COLUNA_CODIGO", "CODIGO", 0, 90},
                   {"Nome", "COLUNA_NOME", "NOME", 95, 380},
                   {"Detalhe", "COLUNA_DETALHE", "RG_INSCRICAO", 480, 170},
                   {"UF", "COLUNA_UF", "UF", 655, 60}};
    for (const auto& c : colunas) {
        grupo.header().add<report::DataText>(std::string("Legenda") + c.nome, c.esquerda, 20, c.largura, 16).field =
            c.legenda;
        relatorio.detail().add<report::DataText>(c.nome, c.esquerda, 0, c.largura, 16).field = c.valor;
    }
    grupo.header().height = 40;
    grupo.footer().height = 24;
    grupo.footer().add<report::Label>("Rotulo", 0, 0, 300, 16).caption = "Numero de inconsistências encontradas: ";
    auto& soma = grupo.footer().add<report::Calc>("Soma", 302, 0, 80, 16);
    soma.field = "CONTADOR";
    soma.resetGroup = &grupo;
}

} // namespace frame
