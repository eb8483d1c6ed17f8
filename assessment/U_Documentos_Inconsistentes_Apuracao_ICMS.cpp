#include "assessment/U_Documentos_Inconsistentes_Apuracao_ICMS.h"

#include "assessment/U_ApuracaoIcmsIPI.h"

#include <stdexcept>

TF_Documentos_Inconsistentes::TF_Documentos_Inconsistentes(ui::Component* owner)
    : TF_Print_Form5(owner, "F_Documentos_Inconsistentes") {
    SetCaption("Documentos Inconsistentes");
    SetBounds(0, 0, 1040, 480);
    B_Visualiza->Hide();
    B_Imprime->Hide();
    // The list of the host: its consolidation argument is left to its default (the registration
    // group), as the indicator counts it.
    Q_DocumentosInconsistentes.Name = "Q_DocumentosInconsistentes";
    Q_DocumentosInconsistentes.SQL =
        "SELECT TIPO, ORIGEM, CODIGO_EMPRESA, BLOCO_EFD, PDV, MODELO, ESPECIE, SERIE, DOCUMENTO, FORMA_EMISSAO, "
        "DATA_EMISSAO, DATA_SAIDA_ENTRADA, SITUACAO, DESCRICAO_INCONSISTENCIA, APURACAO "
        "FROM NORDA_FIS.PKG_INCONSISTENCIA_FISCAL.PPL_INCONSISTENCIA_FISCAL(:P_CODIGO_EMPRESA, :P_DATA_INICIAL, "
        ":P_DATA_FINAL) WHERE APURACAO = 'ICMS/IPI'";
    Q_DocumentosInconsistentes.BeforeOpen = [this](db::Query& q) { Q_DocumentosInconsistentesBeforeOpen(q); };

    DBTVDocInconsistentes = new ui::TableView(this, "DBTVDocInconsistentes");
    DBTVDocInconsistentes->SetAlign(ui::Align::Client);
    DBTVDocInconsistentes->SetEditing(false);
    DBTVDocInconsistentes->SetDataSource(&DS_DocumentosInconsistentes);
    for (const auto& [campo, titulo, largura] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"TIPO", "Tipo", 60},
             {"ORIGEM", "Origem", 50},
             {"CODIGO_EMPRESA", "Empresa", 56},
             {"BLOCO_EFD", "Bloco EFD", 64},
             {"PDV", "PDV", 40},
             {"MODELO", "Mod", 36},
             {"ESPECIE", "Esp.", 48},
             {"SERIE", "Série", 40},
             {"DOCUMENTO", "Documento", 80},
             {"FORMA_EMISSAO", "Modo", 80},
             {"DATA_EMISSAO", "Emissão", 92},
             {"DATA_SAIDA_ENTRADA", "Saída", 92},
             {"DESCRICAO_INCONSISTENCIA", "Descrição Inconsistência", 300}})
        DBTVDocInconsistentes->CreateColumn(std::string("DBTVDocInconsistentes") + campo, campo, titulo, largura);
}

void TF_Documentos_Inconsistentes::FormShow(ui::Object* Sender) {
    TF_Print_Form5::FormShow(Sender);
    Q_DocumentosInconsistentes.Close();
    Q_DocumentosInconsistentes.Open();
}

void TF_Documentos_Inconsistentes::Q_DocumentosInconsistentesBeforeOpen(db::Query& q) {
    if (!F_ApuracaoIcmsIPI || !F_ApuracaoIcmsIPI->MainTable)
        throw std::logic_error("the inconsistent documents list reads the assessment list's current row");
    db::Query& apuracao = *F_ApuracaoIcmsIPI->MainTable;
    q.ParamByName("P_CODIGO_EMPRESA").AsInteger(apuracao.FieldByName("CODIGO_EMPRESA").AsInteger());
    q.ParamByName("P_DATA_INICIAL").AsDateTime(apuracao.FieldByName("DATA_INICIAL").AsDateTime());
    q.ParamByName("P_DATA_FINAL").AsDateTime(apuracao.FieldByName("DATA_FINAL").AsDateTime());
}
