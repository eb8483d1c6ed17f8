#include "categories/U_AdicionaDEPARA.h"

#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"
#include "frame/C_PesquisaGlobal5.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <stdexcept>

TF_AdicionaDEPARA* F_AdicionaDEPARA = nullptr;

namespace {

constexpr const char* kInformacao = ".:: Informação ::.";

// What differs between the four kinds: the lookup's table, the description's query and the text
// of an unknown code.
struct Tipo {
    const char* nome;
    const char* pesquisa;  // the lookup's SELECT
    const char* descricao; // one description by :codigo
    bool numerico;         // the code is a number in its table
    const char* naoCadastrado;
};

constexpr Tipo kTipos[] = {
    {"CFOP", R"(SELECT codigo_natureza_operacao "Código", descricao "Descrição" FROM norda_mat.natureza_operacao)",
     "SELECT descricao AS NOME FROM norda_mat.natureza_operacao WHERE codigo_natureza_operacao = :codigo", true,
     "Natureza de operação não cadastrada."},
    {"CST ICMS",
     R"(SELECT codigo_situacao_tributaria "Código", descricao "Descrição" FROM norda_fis.situacao_tributaria)",
     "SELECT descricao AS DESCRICAO FROM norda_fis.situacao_tributaria WHERE codigo_situacao_tributaria = :codigo",
     false, "Código da situação tributárica ICMS não cadastrado."},
    {"CST IPI", R"(SELECT codigo_situacao_ipi "Código", descricao "Descrição" FROM norda_fis.situacao_tributaria_ipi)",
     "SELECT descricao AS DESCRICAO FROM norda_fis.situacao_tributaria_ipi WHERE codigo_situacao_ipi = :codigo", false,
     "Código da situação tributária IPI não cadastrado."},
    {"CST PIS/COFINS",
     R"(SELECT codigo_situacao_pis_cofins "Código", descricao "Descrição" FROM norda_fis.situacao_tributaria_pis_cofins)",
     "SELECT descricao AS DESCRICAO FROM norda_fis.situacao_tributaria_pis_cofins "
     "WHERE codigo_situacao_pis_cofins = :codigo",
     true, "Código da situação tributária PIS/Cofins não cadastrado."},
};

const Tipo& tipo(std::string_view nome) {
    for (const Tipo& t : kTipos)
        if (nome == t.nome) return t;
    throw std::invalid_argument("unknown code conversion: " + std::string(nome));
}

frame::TF_PesquisaGlobal5& pesquisa5() {
    if (!frame::F_PesquisaGlobal5) frame::F_PesquisaGlobal5 = ui::application().CreateForm<frame::TF_PesquisaGlobal5>();
    return *frame::F_PesquisaGlobal5;
}

} // namespace

bool CodigoNumerico(const std::string& texto) {
    return !texto.empty() && texto.size() <= 15 && texto.find_first_not_of("0123456789") == std::string::npos;
}

TF_AdicionaDEPARA::TF_AdicionaDEPARA(ui::Component* AOwner, std::string_view vNomeTela,
                                     TF_Categoria_Nota_Entrada_Detalhe& editor)
    : TF_DetailGrid5(AOwner, "F_AdicionaDEPARA"), editor_(editor) {
    if (vNomeTela.empty()) throw std::invalid_argument("vNomeTela deve ser informado");
    tipo(vNomeTela);
    SetCaption("Adicionar DE PARA " + std::string(vNomeTela));
    vNomeTabela = std::string(vNomeTela);
    SetClientWidth(640);
    SetClientHeight(150);

    auto monta = [this](bool de, int y) {
        auto* l = new ui::Label(this, de ? "lbl_CodigoDE" : "lbl_CodigoPara", de ? "DE" : "PARA");
        l->SetLeft(12);
        l->SetTop(y + 3);
        auto* e = new ui::Edit(this, de ? "edt_CodigoDE" : "edt_CodigoPara");
        e->SetBounds(56, y, 70, 21);
        auto* b = new ui::SpeedButton(this, de ? "b_pesquisaCodigoDE" : "b_PesquisaCodigoPARA", "...", "Pesquisa (F3)");
        b->SetBounds(128, y, 23, 21);
        auto* t = new ui::DBText(this, de ? "txt_DescricaoDE" : "txt_DescricaoPARA");
        t->SetBounds(158, y + 3, 470, 17);
        e->OnExit = [this, de](ui::Object* s) { de ? edt_CodigoDEExit(s) : edt_CodigoParaExit(s); };
        b->OnClick = [this, de](ui::Object* s) { de ? b_pesquisaCodigoDEClick(s) : b_PesquisaCodigoPARAClick(s); };
        e->OnKeyDown = [b](ui::Object*, int& key, ui::ShiftState) {
            if (key == ui::vk::F3) b->Click();
        };
        (de ? lbl_CodigoDE : lbl_CodigoPara) = l;
        (de ? edt_CodigoDE : edt_CodigoPara) = e;
        (de ? b_pesquisaCodigoDE : b_PesquisaCodigoPARA) = b;
        (de ? txt_DescricaoDE : txt_DescricaoPARA) = t;
    };
    monta(true, 60);
    monta(false, 96);
    FirstTabField = edt_CodigoDE;

    const Tipo* ordem[] = {&kTipos[0], &kTipos[0], &kTipos[1], &kTipos[1],
                           &kTipos[2], &kTipos[2], &kTipos[3], &kTipos[3]};
    db::Query* consultas[] = {
        &Q_NatOperacao,      &Q_NatOperacaoPara,      &q_SitTributariaICMS,      &Q_SitTributariaICMSPara,
        &Q_SitTributariaIPI, &Q_SitTributariaIPIPara, &Q_SitTributariaPISCofins, &Q_SitTributariaPISCofinsPara};
    for (int i = 0; i < 8; ++i)
        consultas[i]->SQL = ordem[i]->descricao;
}

TF_AdicionaDEPARA::~TF_AdicionaDEPARA() {
    if (F_AdicionaDEPARA == this) F_AdicionaDEPARA = nullptr;
}

db::Query& TF_AdicionaDEPARA::descricao(bool de) {
    if (vNomeTabela == "CFOP") return de ? Q_NatOperacao : Q_NatOperacaoPara;
    if (vNomeTabela == "CST ICMS") return de ? q_SitTributariaICMS : Q_SitTributariaICMSPara;
    if (vNomeTabela == "CST IPI") return de ? Q_SitTributariaIPI : Q_SitTributariaIPIPara;
    return de ? Q_SitTributariaPISCofins : Q_SitTributariaPISCofinsPara;
}

void TF_AdicionaDEPARA::verificaCodigo(bool de) {
    ui::Edit* edit = de ? edt_CodigoDE : edt_CodigoPara;
    const std::string codigo = text::Trim(edit->Text());
    if (codigo.empty()) ui::Abort();
    const Tipo& t = tipo(vNomeTabela);
    db::Query& q = descricao(de);
    q.Close();
    // A numeric code that is no number is simply not registered.
    const bool valido = !t.numerico || CodigoNumerico(codigo);
    if (valido) {
        if (t.numerico)
            q.ParamByName("codigo").AsFloat(std::stod(codigo));
        else
            q.ParamByName("codigo").AsString(codigo);
        q.Open();
    }
    db::DataSource* fonte = nullptr;
    for (db::DataSource* ds :
         {&DS_NatOperacao, &DS_NatOperacaoPara, &DS_SitTributariaICMS, &DS_SitTributariaICMSPara, &DS_SitTributariaIPI,
          &DS_SitTributariaIPIPara, &DS_SitTributariaPISCofins, &DS_SitTributariaPISCofinsPara})
        if (ds->DataSet() == &q) fonte = ds;
    ui::DBText* texto = de ? txt_DescricaoDE : txt_DescricaoPARA;
    texto->SetDataField(vNomeTabela == "CFOP" ? "NOME" : "DESCRICAO");
    texto->SetDataSource(fonte);
    if (!valido || q.IsEmpty()) {
        ui::dialogs().MessageBox(t.naoCadastrado, kInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
        ui::Abort();
    }
}

void TF_AdicionaDEPARA::edt_CodigoDEExit(ui::Object*) {
    verificaCodigo(true);
}

void TF_AdicionaDEPARA::edt_CodigoParaExit(ui::Object*) {
    verificaCodigo(false);
}

void TF_AdicionaDEPARA::pesquisaCodigo(bool de) {
    ui::Edit* edit = de ? edt_CodigoDE : edt_CodigoPara;
    const db::Variant v = pesquisa5().Open(tipo(vNomeTabela).pesquisa, 1, 2, 2, frame::pgWordSearch, "");
    if (!v.isNull()) {
        edit->SetText(v.toString());
        if (edit->CanFocus()) edit->SetFocus();
    }
    // Cancelled or not, the code standing in the edit is checked.
    verificaCodigo(de);
}

void TF_AdicionaDEPARA::b_pesquisaCodigoDEClick(ui::Object*) {
    pesquisaCodigo(true);
}

void TF_AdicionaDEPARA::b_PesquisaCodigoPARAClick(ui::Object*) {
    pesquisaCodigo(false);
}

void TF_AdicionaDEPARA::passaCodigos() {
    editor_.vCodigo_De = text::Trim(edt_CodigoDE->Text());
    editor_.vCodigo_Para = text::Trim(edt_CodigoPara->Text());
}

void TF_AdicionaDEPARA::saiDoCampoAtivo() {
    // A typed code is checked before it is saved; an empty one is left to the list's check, which
    // says which code is missing.
    ui::Control* ativo = ActiveControl();
    if (ativo == edt_CodigoDE && !text::Trim(edt_CodigoDE->Text()).empty()) verificaCodigo(true);
    if (ativo == edt_CodigoPara && !text::Trim(edt_CodigoPara->Text()).empty()) verificaCodigo(false);
}

void TF_AdicionaDEPARA::B_GravaClick(ui::Object*) {
    passaCodigos();
    saiDoCampoAtivo();
    Grava();
    Close();
}

void TF_AdicionaDEPARA::B_NovoClick(ui::Object* Sender) {
    if (NO_Insert) ui::Abort();
    passaCodigos();
    saiDoCampoAtivo();
    // The edits are emptied once the pair is saved, so a refused save keeps what was typed.
    Grava();
    ui::NotifyEvent saidaDE = std::move(edt_CodigoDE->OnExit), saidaPara = std::move(edt_CodigoPara->OnExit);
    edt_CodigoDE->OnExit = nullptr;
    edt_CodigoPara->OnExit = nullptr;
    edt_CodigoDE->Clear();
    edt_CodigoPara->Clear();
    if (edt_CodigoDE->CanFocus()) edt_CodigoDE->SetFocus();
    edt_CodigoDE->OnExit = std::move(saidaDE);
    edt_CodigoPara->OnExit = std::move(saidaPara);
    for (db::Query* q :
         {&Q_NatOperacao, &Q_NatOperacaoPara, &q_SitTributariaICMS, &Q_SitTributariaICMSPara, &Q_SitTributariaIPI,
          &Q_SitTributariaIPIPara, &Q_SitTributariaPISCofins, &Q_SitTributariaPISCofinsPara})
        q->Close();
    Novo();
    if (OnShow) OnShow(Sender);
}

void TF_AdicionaDEPARA::FormClose(ui::Object* Sender, ui::CloseAction& Action) {
    // A "yes" to saving the changes saves what the edits hold now.
    passaCodigos();
    TF_DetailGrid5::FormClose(Sender, Action);
    if (Action == ui::CloseAction::None) return;
    if (MainTable) {
        if (MainTable->State() == db::DataSetState::Insert || MainTable->State() == db::DataSetState::Edit)
            MainTable->Cancel();
        MainTable->CancelUpdates();
        MainTable->Close();
        MainTable->Open();
    }
    if (F_AdicionaDEPARA == this) F_AdicionaDEPARA = nullptr;
    Action = ui::CloseAction::Free;
}
