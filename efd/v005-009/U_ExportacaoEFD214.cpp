#include "efd/v005-009/U_ExportacaoEFD214.h"

#include "efd/v005-009/Leiautes.h"
#include "efd/v010-014/Inconsistencias.h"
#include "efd/v010-014/U_ExportacaoEFD218.h"
#include "platform/db/Query.h"

TF_ExportacaoEFD214* F_ExportacaoEFD214 = nullptr;

efd316::DesenhoInventario DesenhoInventario214() {
    efd316::DesenhoInventario d = DesenhoInventario218();
    // The valuation's items bare, without the blanks the later windows pad them with.
    d.valoresUnitarios = efd316::DesenhoInventario{}.valoresUnitarios;
    return d;
}

TF_ExportacaoEFD214::TF_ExportacaoEFD214(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd214::Leiaute214(), "Escrituração Fiscal Digital - V. 2.0.14", "F_ExportacaoEFD214",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, contaContabil,
                       DesenhoInventario214()) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd214::Leiaute214()));
    lblBlocoK = ui::NewLabel(this, "lblBlocoK", kSemBlocoK2015, 320, 238);
    db::Query q("Data_Base");
    q.SQL.SetText("SELECT coalesce(gera_bloco_k, 0) AS gera_bloco_k FROM norda_fis.apuracao_icms"
                  " WHERE id_apuracao_icms = :id_apuracao_icms AND codigo_empresa = :codigo_empresa");
    q.ParamByName("id_apuracao_icms").AsInteger(IdApuracao);
    q.ParamByName("codigo_empresa").AsInteger(CodigoEmpresa);
    q.Open();
    lblBlocoK->SetVisible(!q.IsEmpty() && q.FieldByName("gera_bloco_k").AsInteger() == 1);
}

db::Variant TF_ExportacaoEFD214::getContaContabil() const {
    return Inventario->vconta_contabil;
}
