#pragma once
// The small dialog that adds or changes one code conversion of a category (code DE, as the
// supplier's XML carries it, becomes code PARA). Its main table is the editor's list of that kind;
// the codes typed here reach the list's row through the editor's vCodigo_De / vCodigo_Para, which
// the list writes before posting. It belongs to the editor that opens it, for one action: it frees
// itself when it closes, and the editor frees it when the action ends in any other way.

#include "frame/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/StdControls.h"

#include <string>
#include <string_view>

class TF_Categoria_Nota_Entrada_Detalhe;

class TF_AdicionaDEPARA : public TF_DetailGrid5 {
public:
    // vNomeTela: "CFOP", "CST ICMS", "CST IPI" or "CST PIS/COFINS"; empty raises.
    TF_AdicionaDEPARA(ui::Component* AOwner, std::string_view vNomeTela, TF_Categoria_Nota_Entrada_Detalhe& editor);
    ~TF_AdicionaDEPARA() override;
    std::string ClassName() const override { return "TF_AdicionaDEPARA"; }

    std::string vNomeTabela;

    ui::Label* lbl_CodigoDE;
    ui::Edit* edt_CodigoDE;
    ui::SpeedButton* b_pesquisaCodigoDE;
    ui::DBText* txt_DescricaoDE;
    ui::Label* lbl_CodigoPara;
    ui::Edit* edt_CodigoPara;
    ui::SpeedButton* b_PesquisaCodigoPARA;
    ui::DBText* txt_DescricaoPARA;

    // The descriptions, one query per kind and side.
    db::Query Q_NatOperacao{"Data_Base"};
    db::Query Q_NatOperacaoPara{"Data_Base"};
    db::Query q_SitTributariaICMS{"Data_Base"};
    db::Query Q_SitTributariaICMSPara{"Data_Base"};
    db::Query Q_SitTributariaIPI{"Data_Base"};
    db::Query Q_SitTributariaIPIPara{"Data_Base"};
    db::Query Q_SitTributariaPISCofins{"Data_Base"};
    db::Query Q_SitTributariaPISCofinsPara{"Data_Base"};
    db::DataSource DS_NatOperacao{Q_NatOperacao};
    db::DataSource DS_NatOperacaoPara{Q_NatOperacaoPara};
    db::DataSource DS_SitTributariaICMS{q_SitTributariaICMS};
    db::DataSource DS_SitTributariaICMSPara{Q_SitTributariaICMSPara};
    db::DataSource DS_SitTributariaIPI{Q_SitTributariaIPI};
    db::DataSource DS_SitTributariaIPIPara{Q_SitTributariaIPIPara};
    db::DataSource DS_SitTributariaPISCofins{Q_SitTributariaPISCofins};
    db::DataSource DS_SitTributariaPISCofinsPara{Q_SitTributariaPISCofinsPara};

    // The exit checks of the two edits: an empty code keeps the focus, an unknown one is refused
    // with the kind's text (both abort silently).
    void edt_CodigoDEExit(ui::Object* Sender);
    void edt_CodigoParaExit(ui::Object* Sender);
    void b_pesquisaCodigoDEClick(ui::Object* Sender);
    void b_PesquisaCodigoPARAClick(ui::Object* Sender);

    void B_GravaClick(ui::Object* Sender) override;
    void B_NovoClick(ui::Object* Sender) override;
    void FormClose(ui::Object* Sender, ui::CloseAction& Action) override;

private:
    void verificaCodigo(bool de);
    void pesquisaCodigo(bool de);
    // The focused edit's exit check, as the toolbar's buttons run it.
    void saiDoCampoAtivo();
    void passaCodigos();
    db::Query& descricao(bool de);

    TF_Categoria_Nota_Entrada_Detalhe& editor_;
};

// The text is a whole number (digits only, at most 15 of them).
bool CodigoNumerico(const std::string& texto);

// The one dialog of the moment (null while none is open).
extern TF_AdicionaDEPARA* F_AdicionaDEPARA;
