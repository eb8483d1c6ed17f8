// The category editor's child lists: rows of other tables that belong to the category shown,
// each written as soon as it is posted or deleted, never inside the category's own save. Each add
// saves the category first, as the rows need it stored.
#include "categories/U_AdicionaDEPARA.h"
#include "categories/U_Categoria_Nota_Entrada.h"
#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"
#include "frame/C_DetailGrid5.h"
#include "frame/C_PesquisaGlobal.h"
#include "frame/C_PesquisaGlobal2.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kInformacao = ".:: Informação ::.";

void informa(const char* texto) {
    ui::dialogs().MessageBox(texto, kInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
    ui::Abort();
}

// The eight tables under a category.
constexpr const char* kTabelasFilhas[] = {
    "norda_mat.depara_natureza_operacao",       "norda_mat.depara_situacao_tributaria",
    "norda_mat.depara_situacao_tributaria_ipi", "norda_mat.depara_st_pis_cofins",
    "norda_mat.categoria_ajustes_efd",          "norda_mat.categoria_excecao_uf_cfop",
    "norda_mat.categoria_entrada_nat_frete",    "norda_mat.categoria_entrada_usuario"};

struct DefinicaoDEPARA {
    const char* tipo;
    const char* sufixo; // of the controls' names
    const char* tabela;
    const char* chave;
    const char* sequencia;
    const char* de;
    const char* para;
    const char* select;
    bool numerico;
};

// Every stored pair is listed, also one whose code has left its table (its description is then
// empty): the import still applies it, so the clerk must see it to delete it.
constexpr DefinicaoDEPARA kDEPARA[] = {
    {"CFOP", "CFOP", "norda_mat.depara_natureza_operacao", "ID_DEPARA_NATUREZA_OPERACAO",
     "NORDA_MAT.SQ_DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO_DE", "CODIGO_NATUREZA_OPERACAO_PARA",
     R"(SELECT d.id_depara_natureza_operacao AS ID_DEPARA_NATUREZA_OPERACAO,
       d.sequencial_categoria_entrada AS SEQUENCIAL_CATEGORIA_ENTRADA,
       d.codigo_natureza_operacao_de AS CODIGO_NATUREZA_OPERACAO_DE, n.descricao AS NOME,
       d.codigo_natureza_operacao_para AS CODIGO_NATUREZA_OPERACAO_PARA, p.descricao AS NOME_1
  FROM norda_mat.depara_natureza_operacao d
  LEFT JOIN norda_mat.natureza_operacao n ON n.codigo_natureza_operacao = d.codigo_natureza_operacao_de
  LEFT JOIN norda_mat.natureza_operacao p ON p.codigo_natureza_operacao = d.codigo_natureza_operacao_para
 WHERE d.sequencial_categoria_entrada = :sequencial_categoria_entrada
 ORDER BY d.codigo_natureza_operacao_de, d.id_depara_natureza_operacao)",
     true},
    {"CST ICMS", "CSTICMS", "norda_mat.depara_situacao_tributaria", "ID_DEPARA_ST",
     "NORDA_MAT.SQ_DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST_DE", "CODIGO_ST_PARA",
     R"(SELECT d.id_depara_st AS ID_DEPARA_ST, d.sequencial_categoria_entrada AS SEQUENCIAL_CATEGORIA_ENTRADA,
       d.codigo_st_de AS CODIGO_ST_DE, n.descricao AS DESCRICAO_DE,
       d.codigo_st_para AS CODIGO_ST_PARA, p.descricao AS DESCRICAO_PARA
  FROM norda_mat.depara_situacao_tributaria d
  LEFT JOIN norda_fis.situacao_tributaria n ON n.codigo_situacao_tributaria = d.codigo_st_de
  LEFT JOIN norda_fis.situacao_tributaria p ON p.codigo_situacao_tributaria = d.codigo_st_para
 WHERE d.sequencial_categoria_entrada = :sequencial_categoria_entrada
 ORDER BY d.codigo_st_de, d.id_depara_st)",
     false},
    {"CST IPI", "CSTIPI", "norda_mat.depara_situacao_tributaria_ipi", "ID_DEPARA_ST_IPI", "NORDA_MAT.SQ_DEPARA_ST_IPI",
     "CODIGO_SITUACAO_IPI_DE", "CODIGO_SITUACAO_IPI_PARA",
     R"(SELECT d.id_depara_st_ipi AS ID_DEPARA_ST_IPI, d.sequencial_categoria_entrada AS SEQUENCIAL_CATEGORIA_ENTRADA,
       d.codigo_situacao_ipi_de AS CODIGO_SITUACAO_IPI_DE, n.descricao AS DESCRICAO_DE,
       d.codigo_situacao_ipi_para AS CODIGO_SITUACAO_IPI_PARA, p.descricao AS DESCRICAO_PARA
  FROM norda_mat.depara_situacao_tributaria_ipi d
  LEFT JOIN norda_fis.situacao_tributaria_ipi n ON n.codigo_situacao_ipi = d.codigo_situacao_ipi_de
  LEFT JOIN norda_fis.situacao_tributaria_ipi p ON p.codigo_situacao_ipi = d.codigo_situacao_ipi_para
 WHERE d.sequencial_categoria_entrada = :sequencial_categoria_entrada
 ORDER BY d.codigo_situacao_ipi_de, d.id_depara_st_ipi)",
     false},
    // The stored codes are texts; a text that is no number matches no situation.
    {"CST PIS/COFINS", "CstPisCofins", "norda_mat.depara_st_pis_cofins", "ID_DEPARA_ST_PIS_COFINS",
     "NORDA_MAT.SQ_DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS_DE", "CODIGO_ST_PIS_COFINS_PARA",
     R"(SELECT d.id_depara_st_pis_cofins AS ID_DEPARA_ST_PIS_COFINS,
       d.sequencial_categoria_entrada AS SEQUENCIAL_CATEGORIA_ENTRADA,
       d.codigo_st_pis_cofins_de AS CODIGO_ST_PIS_COFINS_DE, n.descricao AS DESCRICAO_DE,
       d.codigo_st_pis_cofins_para AS CODIGO_ST_PIS_COFINS_PARA, p.descricao AS DESCRICAO_PARA
  FROM norda_mat.depara_st_pis_cofins d
  LEFT JOIN norda_fis.situacao_tributaria_pis_cofins n
         ON d.codigo_st_pis_cofins_de ~ '^[0-9]{1,15}$'
        AND n.codigo_situacao_pis_cofins = d.codigo_st_pis_cofins_de::numeric
  LEFT JOIN norda_fis.situacao_tributaria_pis_cofins p
         ON d.codigo_st_pis_cofins_para ~ '^[0-9]{1,15}$'
        AND p.codigo_situacao_pis_cofins = d.codigo_st_pis_cofins_para::numeric
 WHERE d.sequencial_categoria_entrada = :sequencial_categoria_entrada
 ORDER BY d.codigo_st_pis_cofins_de, d.id_depara_st_pis_cofins)",
     false},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared by the lists.

double TF_Categoria_Nota_Entrada_Detalhe::chaveCategoria() const {
    const db::Field& f = linha().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA");
    return f.IsNull() ? 0 : f.AsFloat();
}

bool TF_Categoria_Nota_Entrada_Detalhe::podeAlterarFilhos() const {
    return !SomenteLeitura() && editandoOuInserindo() && !linha().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull();
}

void TF_Categoria_Nota_Entrada_Detalhe::gravaCategoria() {
    // A clerk who may not insert writes nothing: not even the category's pending changes.
    if (LePermissoesUsuario().NO_Insert) {
        ui::dialogs().MessageDlg(MsgSemPermissaoIncluir, ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
    // A refused save stops the add: no child row without its category.
    Grava();
    linha().Edit();
}

void TF_Categoria_Nota_Entrada_Detalhe::FormCreate(ui::Object* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    // The category's delete takes its child rows with it, in its own transaction.
    linha().BeforeDelete = [this](db::Query&) { chaveExcluida_ = chaveCategoria(); };
    OnCommit = [this](bool excluindo) {
        if (excluindo) excluiFilhos(chaveExcluida_);
    };
}

void TF_Categoria_Nota_Entrada_Detalhe::excluiFilhos(double chave) {
    for (const char* tabela : kTabelasFilhas) {
        db::Query q("Data_Base");
        q.SQL = std::string("DELETE FROM ") + tabela + " WHERE sequencial_categoria_entrada = :chave";
        q.ParamByName("chave").AsFloat(chave);
        q.ExecSQL();
    }
}

// ---------------------------------------------------------------------------------------------
// The code conversions of "Importação XML".

void TF_Categoria_Nota_Entrada_Detalhe::montaDEPARA() {
    db::Query* queries[] = {&q_NatOperacao, &q_CSTICMS, &q_CSTIPI, &q_CstPisCofins};
    db::UpdateSql* updates[] = {&upd_NatOperacao, &upd_CSTICMS, &Upd_CSTIPI, &upd_CstPisCofins};
    db::DataSource* fontes[] = {&DSq_NatOperacao, &DSq_CSTICMS, &DSq_CSTIPI, &DSq_CstPisCofins};
    const char* nomes[] = {"q_NatOperacao", "q_CSTICMS", "q_CSTIPI", "q_CstPisCofins"};
    ui::TabSheet* abas[] = {TabCFOP, TabCSTICMS, TabCSTIPI, TabCSTPisCofins};
    for (int i = 0; i < 4; ++i) {
        const DefinicaoDEPARA& d = kDEPARA[i];
        ListaDEPARA& l = ListasDEPARA[i];
        l.tipo = d.tipo;
        l.query = queries[i];
        l.chave = d.chave;
        l.sequencia = d.sequencia;
        l.de = d.de;
        l.para = d.para;
        l.numerico = d.numerico;

        db::Query& q = *queries[i];
        q.Name = nomes[i];
        q.SQL = d.select;
        q.CachedUpdates = true;
        q.UpdateObject = updates[i];
        const std::string chave = text::LowerCase(d.chave), de = text::LowerCase(d.de), para = text::LowerCase(d.para);
        updates[i]->InsertSQL = std::string("INSERT INTO ") + d.tabela + " (" + chave +
                                ", sequencial_categoria_entrada, " + de + ", " + para + ") VALUES (:" + d.chave +
                                ", :SEQUENCIAL_CATEGORIA_ENTRADA, :" + d.de + ", :" + d.para + ")";
        const std::string onde = " WHERE " + chave + " = :OLD_" + d.chave +
                                 " AND sequencial_categoria_entrada = :OLD_SEQUENCIAL_CATEGORIA_ENTRADA AND " + de +
                                 " = :OLD_" + d.de + " AND " + para + " = :OLD_" + d.para;
        updates[i]->ModifySQL =
            std::string("UPDATE ") + d.tabela + " SET " + de + " = :" + d.de + ", " + para + " = :" + d.para + onde;
        updates[i]->DeleteSQL = std::string("DELETE FROM ") + d.tabela + onde;
        q.OnNewRecord = [this, i](db::Query& novo) {
            const ListaDEPARA& lista = ListasDEPARA[i];
            novo.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat(chaveCategoria());
            novo.FieldByName(lista.chave).AsFloat(ProximoSequencial(lista.sequencia));
        };
        q.BeforePost = [this, i](db::Query&) { antesDeGravarDEPARA(ListasDEPARA[i]); };

        const std::string sufixo = d.sufixo;
        ui::TabSheet* aba = abas[i];
        l.adiciona = new ui::SpeedButton(aba, "B_Adiciona" + sufixo, "Adiciona", "Adiciona (Insert)");
        l.adiciona->SetBounds(4, 4, 90, 24);
        l.modifica = new ui::SpeedButton(aba, "B_Modifica" + sufixo, "Modifica", "Modifica (Enter)");
        l.modifica->SetBounds(98, 4, 90, 24);
        l.exclui = new ui::SpeedButton(aba, "B_Exclui" + sufixo, "Exclui", "Exclui (Ctrl+Del)");
        l.exclui->SetBounds(192, 4, 90, 24);
        l.grid = new ui::DBGrid(aba, "grd" + sufixo);
        l.grid->SetBounds(4, 32, 836, 420);
        l.grid->SetDataSource(fontes[i]);
        l.grid->SetReadOnly(true);
        const bool cfop = i == 0;
        l.grid->CreateColumn("col" + sufixo + "De", d.de, "DE", 60);
        l.grid->CreateColumn("col" + sufixo + "DescricaoDe", cfop ? "NOME" : "DESCRICAO_DE", "Descrição", 340);
        l.grid->CreateColumn("col" + sufixo + "Para", d.para, "PARA", 60);
        l.grid->CreateColumn("col" + sufixo + "DescricaoPara", cfop ? "NOME_1" : "DESCRICAO_PARA", "Descrição", 340);
        l.menu = new ui::PopupMenu(aba, "Popup" + sufixo);
        ui::MenuItem* adiciona = l.menu->Add("Adiciona" + sufixo, "Adiciona", "Ins");
        ui::MenuItem* modifica = l.menu->Add("Modifica" + sufixo, "Modifica", "Enter");
        // The CFOP tab's item is spelled so.
        ui::MenuItem* exclui = l.menu->Add("Exclui" + sufixo, cfop ? "Esclui" : "Exclui", "Ctrl+Del");
        l.grid->SetPopupMenu(l.menu);
        ui::SpeedButton* botoes[] = {l.adiciona, l.modifica, l.exclui};
        adiciona->OnClick = [b = botoes[0]](ui::Object*) { b->Click(); };
        modifica->OnClick = [b = botoes[1]](ui::Object*) { b->Click(); };
        exclui->OnClick = [b = botoes[2]](ui::Object*) { b->Click(); };
        l.grid->OnDblClick = [b = botoes[1]](ui::Object*) { b->Click(); };
        l.adiciona->OnClick = [this, i](ui::Object*) { AdicionaDEPARA(ListasDEPARA[i]); };
        l.modifica->OnClick = [this, i](ui::Object*) { ModificaDEPARA(ListasDEPARA[i]); };
        l.exclui->OnClick = [this, i](ui::Object*) { ExcluiDEPARA(ListasDEPARA[i]); };
    }
}

TF_Categoria_Nota_Entrada_Detalhe::ListaDEPARA& TF_Categoria_Nota_Entrada_Detalhe::DEPARA(std::string_view tipo) {
    for (ListaDEPARA& l : ListasDEPARA)
        if (l.tipo == tipo) return l;
    throw std::logic_error("the category editor has no code conversion " + std::string(tipo));
}

void TF_Categoria_Nota_Entrada_Detalhe::abreDEPARA() {
    for (ListaDEPARA& l : ListasDEPARA) {
        l.query->Close();
        l.query->ParamByName("sequencial_categoria_entrada").AsFloat(chaveCategoria());
        l.query->Open();
    }
}

namespace {

// The conversion dialog of one action: made for this editor and this list's kind, with empty codes,
// owned by the editor, and freed when the action ends however it ends (saved, closed, a code or an
// insert refused), so no later action, of this editor or another, finds it again.
class DialogoDEPARA {
public:
    DialogoDEPARA(TF_Categoria_Nota_Entrada_Detalhe& editor, const std::string& tipo)
        : dialogo_(ui::CreateForm<TF_AdicionaDEPARA>(&editor, tipo, editor)), vivo_(dialogo_->Lifetime()) {
        editor.vCodigo_De.clear();
        editor.vCodigo_Para.clear();
        F_AdicionaDEPARA = dialogo_;
    }
    ~DialogoDEPARA() {
        // Unless its own release (asked for by its close) has run, it goes now; a release still
        // queued is then dropped.
        if (!vivo_.expired()) dialogo_->Free();
    }
    DialogoDEPARA(const DialogoDEPARA&) = delete;
    DialogoDEPARA& operator=(const DialogoDEPARA&) = delete;
    TF_AdicionaDEPARA& operator*() const { return *dialogo_; }

private:
    TF_AdicionaDEPARA* dialogo_;
    // Expires once the dialog has gone by itself.
    std::weak_ptr<const void> vivo_;
};

} // namespace

void TF_Categoria_Nota_Entrada_Detalhe::AdicionaDEPARA(ListaDEPARA& lista) {
    if (!podeAlterarFilhos()) return;
    gravaCategoria();
    DialogoDEPARA dialogo(*this, lista.tipo);
    (*dialogo).NovoRegistro(*lista.query);
}

void TF_Categoria_Nota_Entrada_Detalhe::ModificaDEPARA(ListaDEPARA& lista) {
    if (!podeAlterarFilhos() || !lista.query->Active() || lista.query->IsEmpty()) return;
    DialogoDEPARA guarda(*this, lista.tipo);
    TF_AdicionaDEPARA& dialogo = *guarda;
    dialogo.edt_CodigoDE->SetText(lista.query->FieldByName(lista.de).AsString());
    dialogo.edt_CodigoPara->SetText(lista.query->FieldByName(lista.para).AsString());
    // A stored code no longer registered is refused here, and the dialog does not open.
    if (lista.tipo == "CST PIS/COFINS") {
        dialogo.edt_CodigoParaExit(dialogo.edt_CodigoPara);
        dialogo.edt_CodigoDEExit(dialogo.edt_CodigoDE);
    } else {
        dialogo.edt_CodigoDEExit(dialogo.edt_CodigoDE);
        dialogo.edt_CodigoParaExit(dialogo.edt_CodigoPara);
    }
    dialogo.AlteraRegistro(*lista.query);
}

void TF_Categoria_Nota_Entrada_Detalhe::ExcluiDEPARA(ListaDEPARA& lista) {
    if (SomenteLeitura() || !lista.query->Active() || lista.query->IsEmpty()) return;
    DialogoDEPARA dialogo(*this, lista.tipo);
    (*dialogo).ExcluiRegistro(*lista.query, true, 0);
}

void TF_Categoria_Nota_Entrada_Detalhe::antesDeGravarDEPARA(ListaDEPARA& lista) {
    if (vCodigo_De.empty()) informa("Código DE deve ser informado.");
    if (vCodigo_Para.empty()) informa("Código PARA deve ser informado.");
    db::Query& q = *lista.query;
    if (lista.numerico) {
        // A code that is no number was never registered.
        if (!CodigoNumerico(vCodigo_De) || !CodigoNumerico(vCodigo_Para))
            informa("Natureza de operação não cadastrada.");
        q.FieldByName(lista.de).AsFloat(std::stod(vCodigo_De));
        q.FieldByName(lista.para).AsFloat(std::stod(vCodigo_Para));
    } else {
        q.FieldByName(lista.de).AsString(vCodigo_De);
        q.FieldByName(lista.para).AsString(vCodigo_Para);
    }
}

// ---------------------------------------------------------------------------------------------
// Shared by the lists written row by row.

namespace {

frame::TF_PesquisaGlobal& pesquisaA() {
    if (!frame::F_PesquisaGlobal) frame::F_PesquisaGlobal = ui::application().CreateForm<frame::TF_PesquisaGlobal>();
    return *frame::F_PesquisaGlobal;
}

frame::TF_PesquisaGlobal2& pesquisaB() {
    if (!frame::F_PesquisaGlobal2) frame::F_PesquisaGlobal2 = ui::application().CreateForm<frame::TF_PesquisaGlobal2>();
    return *frame::F_PesquisaGlobal2;
}

// Lookup A: the caller's SELECT with the description searched by word; the first column chosen.
db::Variant abrePesquisaA(const std::string& sql) {
    auto& p = pesquisaA();
    p.Query.Close();
    p.Query.SQL = sql;
    p.ResultField = 1;
    p.WordSearch = true;
    return p.Open();
}

bool emEdicao(const db::Query& q) {
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

// Posted and deleted rows reach the database at once.
void aplica(db::Query& q) {
    q.ApplyUpdates();
    q.CommitUpdates();
}

bool confirmaExclusao() {
    return ui::dialogs().MessageDlg("Deseja excluir o registro?", ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo) ==
           ui::mrYes;
}

void abreDaCategoria(db::Query& q, double chave) {
    q.Close();
    q.ParamByName("sequencial_categoria_entrada").AsFloat(chave);
    q.Open();
}

// The natures of the freight contract of the EFD PIS/COFINS.
const std::vector<std::string> kCodigosNaturezaFrete = {"0", "1", "2", "3", "4", "5", "9"};
const std::vector<std::string> kNaturezasFrete = {
    "0 - Operações de Vendas, com ônus suportado pelo estabelecimento vendedor",
    "1 - Operações de Vendas, com ônus suportado pelo adquirente",
    "2 - Operações de Compras, (bens para revenda, matérias-prima e outros produtos, geradores de crédito)",
    "3 - Operações de Compras, (bens para revenda, matérias-prima e outros produtos, não geradores de crédito)",
    "4 - Transferências de produtos acabados entre estabelecimentos da pessoa jurídica",
    "5 - Transferências de produtos em eleaboração entre estabelecimentos da pessoa jurídica",
    "9 - outros"};

} // namespace

void TF_Categoria_Nota_Entrada_Detalhe::gravaPendente(db::Query& lista) {
    if (lista.Active() && emEdicao(lista)) lista.Post();
}

void TF_Categoria_Nota_Entrada_Detalhe::B_GravaClick(ui::Object* Sender) {
    // The pending rows first: a refused one stops the save with the editor still open.
    gravaPendente(Qr_Categoria_Ajustes_efd);
    gravaPendente(Q_CAT_ENTRADA_NAT_FRETE);
    TF_DetailGrid2::B_GravaClick(Sender);
}

// ---------------------------------------------------------------------------------------------
// EFD adjustments by state.

void TF_Categoria_Nota_Entrada_Detalhe::montaAjustes() {
    db::Query& q = Qr_Categoria_Ajustes_efd;
    q.Name = "Qr_Categoria_Ajustes_efd";
    q.SQL = R"(SELECT a.id_categoria_ajustes_efd AS ID_CATEGORIA_AJUSTES_EFD,
       a.sequencial_categoria_entrada AS SEQUENCIAL_CATEGORIA_ENTRADA, a.finalidade AS FINALIDADE,
       f.descricao_finalidade AS DESCRICAO_FINALIDADE, a.uf AS UF, e.nome AS NOME, a.codigo_ajuste AS CODIGO_AJUSTE,
       a.codigo_ajuste_apuracao AS CODIGO_AJUSTE_APURACAO, a.id_historico_icms AS ID_HISTORICO_ICMS,
       h.descricao AS DESCRICAO_ICMS, h.extra_apuracao AS EXTRA_APURACAO
  FROM norda_mat.categoria_ajustes_efd a
  JOIN norda_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = a.sequencial_categoria_entrada
  JOIN norda_mat.estado e ON e.uf = a.uf
  JOIN norda_mat.v_finalidade f ON f.codigo_finalidade = a.finalidade
  LEFT JOIN norda_fis.historico_icms h ON h.id_historico_icms = a.id_historico_icms
 WHERE a.sequencial_categoria_entrada = :sequencial_categoria_entrada
 ORDER BY a.uf, a.finalidade, a.id_categoria_ajustes_efd)";
    q.CachedUpdates = true;
    q.UpdateObject = &Upd_Categoria_Ajustes_efd;
    Upd_Categoria_Ajustes_efd.InsertSQL = R"(INSERT INTO norda_mat.categoria_ajustes_efd
    (id_categoria_ajustes_efd, sequencial_categoria_entrada, finalidade, uf, codigo_ajuste, id_historico_icms,
     codigo_ajuste_apuracao)
VALUES (:ID_CATEGORIA_AJUSTES_EFD, :SEQUENCIAL_CATEGORIA_ENTRADA, :FINALIDADE, :UF, :CODIGO_AJUSTE, :ID_HISTORICO_ICMS,
        :CODIGO_AJUSTE_APURACAO))";
    Upd_Categoria_Ajustes_efd.ModifySQL = R"(UPDATE norda_mat.categoria_ajustes_efd
   SET sequencial_categoria_entrada = :SEQUENCIAL_CATEGORIA_ENTRADA, finalidade = :FINALIDADE, uf = :UF,
       codigo_ajuste = :CODIGO_AJUSTE, id_historico_icms = :ID_HISTORICO_ICMS,
       codigo_ajuste_apuracao = :CODIGO_AJUSTE_APURACAO
 WHERE id_categoria_ajustes_efd = :OLD_ID_CATEGORIA_AJUSTES_EFD)";
    Upd_Categoria_Ajustes_efd.DeleteSQL =
        "DELETE FROM norda_mat.categoria_ajustes_efd WHERE id_categoria_ajustes_efd = :OLD_ID_CATEGORIA_AJUSTES_EFD";
    auto botaoExclui = [this](db::Query& l) { Habilita(Spb_ExcluirBeneficioFiscal, l.Active() && !l.IsEmpty()); };
    q.AfterOpen = botaoExclui;
    q.BeforePost = [this](db::Query&) { antesDeGravarAjuste(); };
    q.AfterPost = [botaoExclui](db::Query& l) {
        aplica(l);
        botaoExclui(l);
    };
    q.AfterDelete = q.AfterPost;
    Qr_Finalidade.Name = "Qr_Finalidade";
    Qr_Finalidade.SQL = R"(SELECT codigo_finalidade AS CODIGO_FINALIDADE, descricao_finalidade AS DESCRICAO_FINALIDADE
  FROM norda_mat.v_finalidade
 ORDER BY descricao_finalidade)";

    Spb_AdicionarBeneficioFiscal =
        new ui::SpeedButton(gbAjustesUF, "Spb_AdicionarBeneficioFiscal", "Incluir", "Incluir Tabela de Ajuste por UF");
    Spb_AdicionarBeneficioFiscal->SetBounds(8, 18, 80, 24);
    Spb_ExcluirBeneficioFiscal =
        new ui::SpeedButton(gbAjustesUF, "Spb_ExcluirBeneficioFiscal", "Excluir", "Exclui Tabela de Ajuste por UF");
    Spb_ExcluirBeneficioFiscal->SetBounds(92, 18, 80, 24);
    grdAjustes = new ui::Grid(gbAjustesUF, "grdAjustes");
    grdAjustes->SetBounds(8, 46, 784, 184);
    Grid_TabelaAjustes = grdAjustes->AddBandedTableView("Grid_TabelaAjustes");
    Grid_TabelaAjustes->AddBand("bndAjustes", "Ajustes");
    Grid_TabelaAjustes->SetDataSource(&DSQr_Categoria_Ajustes_efd);
    Grid_TabelaAjustes->GoToNextCellOnEnter = true;
    ui::Column* finalidade = Grid_TabelaAjustes->CreateColumn("colFinalidade", "FINALIDADE", "Finalidade", 160);
    finalidade->SetEditor(ui::EditorKind::ComboBox);
    ui::Column* uf = Grid_TabelaAjustes->CreateColumn("colUF", "UF", "UF", 40);
    uf->SetReadOnly(true);
    Grid_TabelaAjustes->CreateColumn("colCodigoAjuste", "CODIGO_AJUSTE", "Código Ajuste Doc. Fiscal", 150);
    Grid_TabelaAjustes->CreateColumn("colCodigoAjusteApuracao", "CODIGO_AJUSTE_APURACAO", "Código Ajuste Apuração ICMS",
                                     160);
    ui::Column* historico = Grid_TabelaAjustes->CreateColumn("colHistorico", "ID_HISTORICO_ICMS", "Código", 70);
    historico->SetEditor(ui::EditorKind::ButtonEdit);
    historico->OnButtonClick = [this](ui::Column&, int) { PesquisaHistoricoIcms(); };
    historico->OnValidate = [this](ui::Column&, db::Variant& valor, std::string&, bool&) {
        validaHistoricoIcms(valor);
    };
    ui::Column* descricao =
        Grid_TabelaAjustes->CreateColumn("colDescricaoIcms", "DESCRICAO_ICMS", "Histórico ICMS", 196);
    descricao->SetReadOnly(true);

    Spb_AdicionarBeneficioFiscal->OnClick = [this](ui::Object* s) { Spb_AdicionarBeneficioFiscalClick(s); };
    Spb_ExcluirBeneficioFiscal->OnClick = [this](ui::Object* s) { Spb_ExcluirBeneficioFiscalClick(s); };
    // A pending row is posted before another page shows; "Opções" shows the list as stored.
    PageControl1->OnChange = [this](ui::Object*) {
        gravaPendente(Qr_Categoria_Ajustes_efd);
        if (PageControl1->ActivePage() == TabOpcoes) abreAjustes();
    };
}

void TF_Categoria_Nota_Entrada_Detalhe::abreAjustes() {
    Qr_Finalidade.Close();
    Qr_Finalidade.Open();
    ui::Column* finalidade = Grid_TabelaAjustes->FindColumn("colFinalidade");
    finalidade->Items.clear();
    finalidade->Values.clear();
    for (Qr_Finalidade.First(); !Qr_Finalidade.Eof(); Qr_Finalidade.Next()) {
        finalidade->Items.push_back(Qr_Finalidade.FieldByName("DESCRICAO_FINALIDADE").AsString());
        finalidade->Values.push_back(Qr_Finalidade.FieldByName("CODIGO_FINALIDADE").AsString());
    }
    Grid_TabelaAjustes->Refresh();
    Qr_Categoria_Ajustes_efd.CancelUpdates();
    abreDaCategoria(Qr_Categoria_Ajustes_efd, chaveCategoria());
}

void TF_Categoria_Nota_Entrada_Detalhe::Spb_AdicionarBeneficioFiscalClick(ui::Object*) {
    if (!podeAlterarFilhos()) return;
    gravaCategoria();
    const db::Variant uf = pesquisaB().Open(R"(SELECT nome "Estado", uf "UF" FROM norda_mat.estado ORDER BY uf)", 2, 2,
                                            1, frame::pgWordSearch);
    if (uf.isNull()) return;
    db::Query& q = Qr_Categoria_Ajustes_efd;
    gravaPendente(q);
    q.Insert();
    q.FieldByName("ID_CATEGORIA_AJUSTES_EFD").AsFloat(ProximoSequencial("NORDA_MAT.SQ_CATEGORIA_AJUSTES_EFD"));
    q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat(chaveCategoria());
    q.FieldByName("FINALIDADE").AsString("CP");
    q.FieldByName("UF").AsString(uf.toString());
    if (grdAjustes->CanFocus()) grdAjustes->SetFocus();
    Grid_TabelaAjustes->SetFocusedColumn(Grid_TabelaAjustes->FindColumn("colCodigoAjuste"));
}

void TF_Categoria_Nota_Entrada_Detalhe::Spb_ExcluirBeneficioFiscalClick(ui::Object*) {
    db::Query& q = Qr_Categoria_Ajustes_efd;
    if (SomenteLeitura() || !q.Active() || q.IsEmpty() || !confirmaExclusao()) return;
    if (q.State() == db::DataSetState::Insert) {
        q.Cancel();
    } else {
        if (q.State() == db::DataSetState::Edit) q.Cancel();
        q.Delete();
    }
    abreAjustes();
}

void TF_Categoria_Nota_Entrada_Detalhe::PesquisaHistoricoIcms() {
    db::Query& q = Qr_Categoria_Ajustes_efd;
    if (SomenteLeitura() || !q.Active() || q.IsEmpty()) return;
    std::string sql =
        R"(SELECT id_historico_icms "Código Histórico", descricao "Descrição", codigo_subitem "Código SubItem",
       descricao_fundamentacao_legal "Fundamentação Legal"
  FROM norda_fis.historico_icms)";
    if (q.FieldByName("FINALIDADE").AsString() == "EE") sql += "\n WHERE extra_apuracao = 1";
    sql += "\n ORDER BY descricao";
    const db::Variant id = pesquisaB().Open(sql, 1, 2, 1, frame::pgWordSearch);
    if (id.isNull()) return;
    if (!emEdicao(q)) q.Edit();
    q.FieldByName("ID_HISTORICO_ICMS").AsVariant(id);
    q.FieldByName("DESCRICAO_ICMS")
        .AsVariant(BuscaValorTabela("norda_fis.historico_icms", "descricao", "id_historico_icms", "", id));
}

void TF_Categoria_Nota_Entrada_Detalhe::validaHistoricoIcms(db::Variant& valor) {
    db::Query& q = Qr_Categoria_Ajustes_efd;
    const std::string texto = text::Trim(valor.toString());
    if (!emEdicao(q)) q.Edit();
    if (texto.empty()) {
        q.FieldByName("ID_HISTORICO_ICMS").Clear();
        q.FieldByName("DESCRICAO_ICMS").Clear();
        return;
    }
    // The stored code typed again stays as it is.
    if (texto == q.FieldByName("ID_HISTORICO_ICMS").AsString()) return;
    db::Variant descricao;
    // A code that is no number names no history.
    if (CodigoNumerico(texto)) {
        q.FieldByName("ID_HISTORICO_ICMS").AsFloat(std::stod(texto));
        descricao = BuscaValorTabela("norda_fis.historico_icms", "descricao", "id_historico_icms",
                                     q.FieldByName("FINALIDADE").AsString() == "EE" ? "extra_apuracao = 1" : "",
                                     db::Variant(texto));
    }
    if (descricao.isNull()) {
        ui::dialogs().MessageDlg("Código Histórico ICMS " + texto + " inválido ou não cadastrado.",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        q.FieldByName("DESCRICAO_ICMS").Clear();
        Grid_TabelaAjustes->SetFocusedColumn(Grid_TabelaAjustes->FindColumn("colHistorico"));
        ui::Abort();
    }
    q.FieldByName("DESCRICAO_ICMS").AsVariant(descricao);
}

void TF_Categoria_Nota_Entrada_Detalhe::recusaAjuste(const std::string& texto, bool aviso, std::string_view coluna) {
    ui::dialogs().MessageDlg(texto, aviso ? ui::MsgDlgType::Warning : ui::MsgDlgType::Information, ui::mbOK);
    PageControl1->SetActivePage(TabOpcoes);
    PageControlOpcoes->SetActivePage(TabParametrosFiscais);
    PageControlFiscal->SetActivePage(TabEFD);
    if (grdAjustes->CanFocus()) grdAjustes->SetFocus();
    Grid_TabelaAjustes->SetFocusedColumn(Grid_TabelaAjustes->FindColumn(coluna));
    ui::Abort();
}

void TF_Categoria_Nota_Entrada_Detalhe::antesDeGravarAjuste() {
    db::Query& q = Qr_Categoria_Ajustes_efd;
    const std::string finalidade = text::Trim(q.FieldByName("FINALIDADE").AsString());
    if (finalidade.empty()) recusaAjuste("O campo Finalidade deve ser informado!", false, "colFinalidade");
    const db::Variant descricaoFinalidade = BuscaValorTabela("norda_mat.v_finalidade", "descricao_finalidade",
                                                             "codigo_finalidade", "", db::Variant(finalidade));
    if (descricaoFinalidade.isNull()) {
        q.FieldByName("DESCRICAO_FINALIDADE").Clear();
        recusaAjuste("Finalidade não cadastrada.", true, "colFinalidade");
    }
    q.FieldByName("DESCRICAO_FINALIDADE").AsVariant(descricaoFinalidade);
    if (text::Trim(q.FieldByName("CODIGO_AJUSTE").AsString()).empty())
        recusaAjuste("O campo Código Ajuste Doc. Fiscal deve ser informado!", false, "colCodigoAjuste");
    if (text::Trim(q.FieldByName("CODIGO_AJUSTE_APURACAO").AsString()).empty())
        recusaAjuste("O campo Código Ajuste Apuração ICMS deve ser informado!", false, "colCodigoAjusteApuracao");
    const std::string id = text::Trim(q.FieldByName("ID_HISTORICO_ICMS").AsString());
    if (id.empty()) recusaAjuste("O campo Histórico ICMS deve ser informado!", false, "colHistorico");
    db::Query h("Data_Base");
    h.SQL = "SELECT descricao AS DESCRICAO, extra_apuracao AS EXTRA_APURACAO FROM norda_fis.historico_icms "
            "WHERE id_historico_icms = :id";
    h.ParamByName("id").AsVariant(q.FieldByName("ID_HISTORICO_ICMS").AsVariant());
    h.Open();
    if (h.IsEmpty()) {
        q.FieldByName("DESCRICAO_ICMS").Clear();
        recusaAjuste("Histórico ICMS " + id + " não é válido.", true, "colDescricaoIcms");
    }
    const db::Field& extra = h.FieldByName("EXTRA_APURACAO");
    if (finalidade == "EE" && (extra.IsNull() || extra.AsFloat() == 0)) {
        q.FieldByName("DESCRICAO_ICMS").Clear();
        recusaAjuste("Para a finalidade \"Nota de Energia Elétrica\", somente é permitido utilizar o Histórico ICMS do "
                     "tipo \"Extra-Apuração.",
                     true, "colDescricaoIcms");
    }
    if (existeAjusteDuplicado(finalidade, q.FieldByName("UF").AsString(), q.FieldByName("ID_HISTORICO_ICMS").AsFloat(),
                              q.FieldByName("ID_CATEGORIA_AJUSTES_EFD").AsFloat(),
                              q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat()))
        recusaAjuste(
            finalidade == "D"
                ? "Atenção! já existe Ajustes cadastrado para a Finalidade, UF com Histórico ICMS para o mesmo "
                  "\"Tipo\", \"Extorno\" e \"Extra-Apuração\" informada."
                : "Atenção! já existe Ajustes cadastrado para a Finalidade e UF informada.",
            true, "colFinalidade");
}

bool TF_Categoria_Nota_Entrada_Detalhe::existeAjusteDuplicado(const std::string& finalidade, const std::string& uf,
                                                              double id_historico_icms, double id_categoria_ajustes_efd,
                                                              double sequencial_categoria_entrada) {
    db::Query q("Data_Base");
    q.SQL = R"(SELECT count(*) AS QUANTIDADE
  FROM norda_mat.categoria_ajustes_efd a
 WHERE a.sequencial_categoria_entrada = :categoria
   AND a.finalidade = :finalidade
   AND a.uf = :uf
   AND a.id_categoria_ajustes_efd <> :ajuste
   AND (:finalidade <> 'D'
        OR EXISTS (SELECT 1
                     FROM norda_fis.historico_icms h
                     JOIN norda_fis.historico_icms n ON n.id_historico_icms = :historico
                    WHERE h.id_historico_icms = a.id_historico_icms
                      AND h.tipo IS NOT DISTINCT FROM n.tipo
                      AND h.estorno IS NOT DISTINCT FROM n.estorno
                      AND h.extra_apuracao IS NOT DISTINCT FROM n.extra_apuracao)))";
    q.ParamByName("categoria").AsFloat(sequencial_categoria_entrada);
    q.ParamByName("finalidade").AsString(finalidade);
    q.ParamByName("uf").AsString(uf);
    q.ParamByName("ajuste").AsFloat(id_categoria_ajustes_efd);
    q.ParamByName("historico").AsFloat(id_historico_icms);
    q.Open();
    return q.FieldByName("QUANTIDADE").AsFloat() > 0;
}

// ---------------------------------------------------------------------------------------------
// State exceptions of interstate transport.

void TF_Categoria_Nota_Entrada_Detalhe::montaExcecoes() {
    db::Query& q = Q_CategoriaExcecaoUfCfop;
    q.Name = "Q_CategoriaExcecaoUfCfop";
    q.SQL = R"(SELECT x.id_categoria_excecao_uf_cfop AS ID_CATEGORIA_EXCECAO_UF_CFOP,
       x.sequencial_categoria_entrada AS SEQUENCIAL_CATEGORIA_ENTRADA, x.uf AS UF, e.nome AS NOME_UF
  FROM norda_mat.categoria_excecao_uf_cfop x
  LEFT JOIN norda_mat.estado e ON e.uf = x.uf
 WHERE x.sequencial_categoria_entrada = :sequencial_categoria_entrada
 ORDER BY x.uf)";
    q.CachedUpdates = true;
    q.UpdateObject = &UP_CategoriaExcecaoUfCfop;
    UP_CategoriaExcecaoUfCfop.InsertSQL = R"(INSERT INTO norda_mat.categoria_excecao_uf_cfop
    (id_categoria_excecao_uf_cfop, sequencial_categoria_entrada, uf)
VALUES (:ID_CATEGORIA_EXCECAO_UF_CFOP, :SEQUENCIAL_CATEGORIA_ENTRADA, :UF))";
    UP_CategoriaExcecaoUfCfop.ModifySQL = R"(UPDATE norda_mat.categoria_excecao_uf_cfop
   SET sequencial_categoria_entrada = :SEQUENCIAL_CATEGORIA_ENTRADA, uf = :UF
 WHERE id_categoria_excecao_uf_cfop = :OLD_ID_CATEGORIA_EXCECAO_UF_CFOP)";
    UP_CategoriaExcecaoUfCfop.DeleteSQL = "DELETE FROM norda_mat.categoria_excecao_uf_cfop "
                                          "WHERE id_categoria_excecao_uf_cfop = :OLD_ID_CATEGORIA_EXCECAO_UF_CFOP";
    auto botoes = [this](db::Query&) { transporteInterestadualClick(); };
    q.AfterOpen = botoes;
    q.AfterPost = [botoes](db::Query& l) {
        aplica(l);
        botoes(l);
    };
    q.AfterDelete = q.AfterPost;

    Spb_IncluirExcecaoUF =
        new ui::SpeedButton(TabFiscal, "Spb_IncluirExcecaoUF", "Incluir",
                            "Incluir Estado Permitido Aquisição de serviço de transporte Interestadual");
    Spb_IncluirExcecaoUF->SetBounds(500, 4, 70, 24);
    Spb_ExcluirExcecaoUF =
        new ui::SpeedButton(TabFiscal, "Spb_ExcluirExcecaoUF", "Excluir",
                            "Exclui Estado Permitido Aquisição de serviço de transporte Interestadual");
    Spb_ExcluirExcecaoUF->SetBounds(574, 4, 70, 24);
    grdExcecaoUF = new ui::DBGrid(TabFiscal, "grdExcecaoUF");
    grdExcecaoUF->SetBounds(500, 32, 330, 200);
    grdExcecaoUF->SetDataSource(&DSQ_CategoriaExcecaoUfCfop);
    grdExcecaoUF->SetReadOnly(true);
    grdExcecaoUF->CreateColumn("colExcecaoUF", "UF", "UF", 40);
    grdExcecaoUF->CreateColumn("colExcecaoNome", "NOME_UF", "Nome", 240);
    Spb_IncluirExcecaoUF->OnClick = [this](ui::Object* s) { Spb_IncluirExcecaoUFClick(s); };
    Spb_ExcluirExcecaoUF->OnClick = [this](ui::Object* s) { Spb_ExcluirExcecaoUFClick(s); };
    Marca("PERMITIR_TRANSP_INTERESTADUAL")->OnClick = [this](ui::Object*) { transporteInterestadualClick(); };
}

void TF_Categoria_Nota_Entrada_Detalhe::abreExcecoes() {
    Q_CategoriaExcecaoUfCfop.CancelUpdates();
    abreDaCategoria(Q_CategoriaExcecaoUfCfop, chaveCategoria());
}

void TF_Categoria_Nota_Entrada_Detalhe::transporteInterestadualClick() {
    const bool permite = marcado("PERMITIR_TRANSP_INTERESTADUAL");
    const db::Query& q = Q_CategoriaExcecaoUfCfop;
    Habilita(Spb_IncluirExcecaoUF, permite);
    Habilita(Spb_ExcluirExcecaoUF, permite && q.Active() && !q.IsEmpty());
}

void TF_Categoria_Nota_Entrada_Detalhe::Spb_IncluirExcecaoUFClick(ui::Object*) {
    if (!podeAlterarFilhos()) return;
    gravaCategoria();
    // The states this category does not list yet (another category's list does not count).
    auto& p = pesquisaB();
    const std::string sql = R"(SELECT e.nome "Estado", e.uf "UF"
  FROM norda_mat.estado e
 WHERE NOT EXISTS (SELECT 1 FROM norda_mat.categoria_excecao_uf_cfop x
                    WHERE x.uf = e.uf AND x.sequencial_categoria_entrada = :sequencial_categoria_entrada)
 ORDER BY e.uf)";
    p.Query.Close();
    p.Query.SQL = sql;
    p.Query.ParamByName("sequencial_categoria_entrada").AsFloat(chaveCategoria());
    const db::Variant uf = p.Open(sql, 2, 2, 1, frame::pgWordSearch);
    if (uf.isNull()) return;
    db::Query& q = Q_CategoriaExcecaoUfCfop;
    q.Insert();
    q.FieldByName("ID_CATEGORIA_EXCECAO_UF_CFOP").AsFloat(ProximoSequencial("NORDA_MAT.SQ_CATEGORIA_EXCECAO_UF_CFOP"));
    q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat(chaveCategoria());
    q.FieldByName("UF").AsString(uf.toString());
    q.FieldByName("NOME_UF").AsVariant(BuscaValorTabela("norda_mat.estado", "nome", "uf", "", uf));
    q.Post();
    if (grdExcecaoUF->CanFocus()) grdExcecaoUF->SetFocus();
}

void TF_Categoria_Nota_Entrada_Detalhe::Spb_ExcluirExcecaoUFClick(ui::Object*) {
    db::Query& q = Q_CategoriaExcecaoUfCfop;
    if (SomenteLeitura() || !q.Active() || q.IsEmpty() || !confirmaExclusao()) return;
    q.Delete();
}

// ---------------------------------------------------------------------------------------------
// Freight natures.

void TF_Categoria_Nota_Entrada_Detalhe::montaNaturezasFrete() {
    db::Query& q = Q_CAT_ENTRADA_NAT_FRETE;
    q.Name = "Q_CAT_ENTRADA_NAT_FRETE";
    q.CachedUpdates = true;
    q.UpdateObject = &UPD_CAT_ENTRADA_NAT_FRETE;
    UPD_CAT_ENTRADA_NAT_FRETE.InsertSQL = R"(INSERT INTO norda_mat.categoria_entrada_nat_frete
    (id_categoria_entrada_nat_frete, sequencial_categoria_entrada, codigo_credito, codigo_situacao_pis_cofins,
     natureza_frete)
VALUES (:ID_CATEGORIA_ENTRADA_NAT_FRETE, :SEQUENCIAL_CATEGORIA_ENTRADA, :CODIGO_CREDITO, :CODIGO_SITUACAO_PIS_COFINS,
        :NATUREZA_FRETE))";
    UPD_CAT_ENTRADA_NAT_FRETE.ModifySQL = R"(UPDATE norda_mat.categoria_entrada_nat_frete
   SET id_categoria_entrada_nat_frete = :ID_CATEGORIA_ENTRADA_NAT_FRETE,
       sequencial_categoria_entrada = :SEQUENCIAL_CATEGORIA_ENTRADA, codigo_credito = :CODIGO_CREDITO,
       codigo_situacao_pis_cofins = :CODIGO_SITUACAO_PIS_COFINS, natureza_frete = :NATUREZA_FRETE
 WHERE id_categoria_entrada_nat_frete = :OLD_ID_CATEGORIA_ENTRADA_NAT_FRETE)";
    UPD_CAT_ENTRADA_NAT_FRETE.DeleteSQL = "DELETE FROM norda_mat.categoria_entrada_nat_frete "
                                          "WHERE id_categoria_entrada_nat_frete = :OLD_ID_CATEGORIA_ENTRADA_NAT_FRETE";
    q.AfterPost = [](db::Query& l) { aplica(l); };
    q.AfterDelete = q.AfterPost;

    btn_AddComplemento = new ui::SpeedButton(TabComplementoTransporte, "btn_AddComplemento", "Adiciona", "Adiciona");
    btn_AddComplemento->SetBounds(8, 8, 80, 24);
    btn_ExcluirComplemento =
        new ui::SpeedButton(TabComplementoTransporte, "btn_ExcluirComplemento", "Exclui", "Exclui");
    btn_ExcluirComplemento->SetBounds(92, 8, 80, 24);
    DBGrid1 = new ui::DBGrid(TabComplementoTransporte, "DBGrid1");
    DBGrid1->SetBounds(8, 36, 820, 300);
    DBGrid1->SetDataSource(&DSQ_CAT_ENTRADA_NAT_FRETE);
    ui::Column* credito = DBGrid1->CreateColumn("colCodigoCredito", "CODIGO_CREDITO", "Base de Crédito", 100);
    credito->SetEditor(ui::EditorKind::ButtonEdit);
    credito->OnButtonClick = [this](ui::Column&, int) { PesquisaNaturezaFrete(true); };
    ui::Column* situacao =
        DBGrid1->CreateColumn("colSituacaoPisCofins", "CODIGO_SITUACAO_PIS_COFINS", "Situação Tributária", 120);
    situacao->SetEditor(ui::EditorKind::ButtonEdit);
    situacao->OnButtonClick = [this](ui::Column&, int) { PesquisaNaturezaFrete(false); };
    // The nature shown by its text from the fixed list.
    ui::Column* natureza = DBGrid1->CreateColumn("id_natureza_frete", "NATUREZA_FRETE", "Natureza Frete", 560);
    natureza->SetEditor(ui::EditorKind::ComboBox);
    natureza->Items = kNaturezasFrete;
    natureza->Values = kCodigosNaturezaFrete;
    btn_AddComplemento->OnClick = [this](ui::Object* s) { btn_AddComplementoClick(s); };
    btn_ExcluirComplemento->OnClick = [this](ui::Object* s) { btn_ExcluirComplementoClick(s); };
}

void TF_Categoria_Nota_Entrada_Detalhe::abreNaturezasFrete() {
    db::Query& q = Q_CAT_ENTRADA_NAT_FRETE;
    q.CancelUpdates();
    q.Close();
    q.SQL = R"(SELECT id_categoria_entrada_nat_frete AS ID_CATEGORIA_ENTRADA_NAT_FRETE,
       sequencial_categoria_entrada AS SEQUENCIAL_CATEGORIA_ENTRADA, codigo_credito AS CODIGO_CREDITO,
       codigo_situacao_pis_cofins AS CODIGO_SITUACAO_PIS_COFINS, natureza_frete AS NATUREZA_FRETE
  FROM norda_mat.categoria_entrada_nat_frete
 WHERE sequencial_categoria_entrada = :sequencial_categoria_entrada
 ORDER BY id_categoria_entrada_nat_frete)";
    abreDaCategoria(q, chaveCategoria());
    DBGrid1->SetReadOnly(true);
}

void TF_Categoria_Nota_Entrada_Detalhe::btn_AddComplementoClick(ui::Object*) {
    if (!podeAlterarFilhos()) return;
    gravaCategoria();
    db::Query& q = Q_CAT_ENTRADA_NAT_FRETE;
    gravaPendente(q);
    DBGrid1->SetReadOnly(false);
    db::Query valor("Data_Base");
    valor.SQL = "SELECT nextval('norda_mat.sq_categoria_entrada_nat_frete') AS VALOR";
    valor.Open();
    q.Insert();
    q.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsFloat(chaveCategoria());
    q.FieldByName("ID_CATEGORIA_ENTRADA_NAT_FRETE").AsVariant(valor.FieldByName("VALOR").AsVariant());
}

void TF_Categoria_Nota_Entrada_Detalhe::btn_ExcluirComplementoClick(ui::Object*) {
    db::Query& q = Q_CAT_ENTRADA_NAT_FRETE;
    if (!podeAlterarFilhos() || !q.Active() || q.IsEmpty()) return;
    if (q.State() == db::DataSetState::Insert)
        q.Cancel();
    else {
        if (q.State() == db::DataSetState::Edit) q.Cancel();
        q.Delete();
    }
}

void TF_Categoria_Nota_Entrada_Detalhe::PesquisaNaturezaFrete(bool credito) {
    db::Query& q = Q_CAT_ENTRADA_NAT_FRETE;
    if (SomenteLeitura() || !q.Active() || !emEdicao(q)) return;
    const db::Variant v = credito ? abrePesquisaA(R"(SELECT codigo_credito "Código", descricao "Descrição"
  FROM norda_fis.base_credito_pis_cofins
 WHERE upper(descricao) LIKE :WordSearch
 ORDER BY codigo_credito)")
                                  : abrePesquisaA(R"(SELECT codigo_situacao_pis_cofins "Código", descricao "Descrição"
  FROM norda_fis.situacao_tributaria_pis_cofins
 WHERE upper(descricao) LIKE :WordSearch
 ORDER BY codigo_situacao_pis_cofins)");
    // Cancelled: the cell stays as it was.
    if (v.isNull()) return;
    if (credito)
        q.FieldByName("CODIGO_CREDITO").AsFloat(v.toDouble());
    else
        q.FieldByName("CODIGO_SITUACAO_PIS_COFINS").AsString(v.toString());
}

// ---------------------------------------------------------------------------------------------
// Allowed users.

void TF_Categoria_Nota_Entrada_Detalhe::montaUsuarios() {
    db::Query& q = qryCategoriaEntradaUsuario;
    q.Name = "qryCategoriaEntradaUsuario";
    q.SQL = R"(SELECT id_categoria_entrada_usuario AS ID_CATEGORIA_ENTRADA_USUARIO, usuario AS USUARIO,
       sequencial_categoria_entrada AS SEQUENCIAL_CATEGORIA_ENTRADA
  FROM norda_mat.categoria_entrada_usuario
 WHERE sequencial_categoria_entrada = :sequencial_categoria_entrada
 ORDER BY usuario)";
    btnAdiciona = new ui::SpeedButton(TabUsuarios, "btnAdiciona", "Adiciona", "Adiciona");
    btnAdiciona->SetBounds(8, 32, 80, 24);
    btnExclui = new ui::SpeedButton(TabUsuarios, "btnExclui", "Exclui", "Exclui");
    btnExclui->SetBounds(92, 32, 80, 24);
    grdUsuarios = new ui::DBGrid(TabUsuarios, "grdUsuarios");
    grdUsuarios->SetBounds(8, 60, 400, 300);
    grdUsuarios->SetDataSource(&DSqryCategoriaEntradaUsuario);
    grdUsuarios->SetReadOnly(true);
    grdUsuarios->CreateColumn("colUsuario", "USUARIO", "Usuário", 360);
    btnAdiciona->OnClick = [this](ui::Object* s) { btnAdicionaClick(s); };
    btnExclui->OnClick = [this](ui::Object* s) { btnExcluiClick(s); };
    Marca("UTILIZA_PERMISSAO_USUARIO")->OnClick = [this](ui::Object*) { permissaoUsuarioClick(); };
}

void TF_Categoria_Nota_Entrada_Detalhe::abreUsuarios() {
    abreDaCategoria(qryCategoriaEntradaUsuario, chaveCategoria());
}

void TF_Categoria_Nota_Entrada_Detalhe::permissaoUsuarioClick() {
    const bool usa = marcado("UTILIZA_PERMISSAO_USUARIO");
    for (ui::Control* c : {static_cast<ui::Control*>(grdUsuarios), static_cast<ui::Control*>(btnAdiciona),
                           static_cast<ui::Control*>(btnExclui)})
        Habilita(c, usa);
    grdUsuarios->SetColor(usa ? ui::clWindow : ui::clBtnFace);
}

void TF_Categoria_Nota_Entrada_Detalhe::btnAdicionaClick(ui::Object*) {
    if (!podeAlterarFilhos()) return;
    gravaCategoria();
    auto& p = pesquisaA();
    p.Query.Close();
    p.Query.SQL = R"(SELECT u.name "Usuário", u.codigo "Código"
  FROM norda.v_usuario_banco u
 WHERE upper(u.name) LIKE :WordSearch
   AND NOT EXISTS (SELECT 1 FROM norda_mat.categoria_entrada_usuario x
                    WHERE x.usuario = u.name AND x.sequencial_categoria_entrada = :sequencial_categoria_entrada)
 ORDER BY u.name)";
    p.Query.ParamByName("sequencial_categoria_entrada").AsFloat(chaveCategoria());
    p.ResultField = 1;
    p.WordSearch = true;
    const db::Variant usuario = p.Open();
    if (usuario.isNull()) return;
    db::Query i("Data_Base");
    i.SQL = R"(INSERT INTO norda_mat.categoria_entrada_usuario (id_categoria_entrada_usuario, usuario,
                                                sequencial_categoria_entrada)
VALUES (nextval('norda_mat.sq_categoria_entrada_usuario'), :usuario, :sequencial_categoria_entrada))";
    i.ParamByName("usuario").AsString(usuario.toString());
    i.ParamByName("sequencial_categoria_entrada").AsFloat(chaveCategoria());
    i.ExecSQL();
    abreUsuarios();
}

void TF_Categoria_Nota_Entrada_Detalhe::btnExcluiClick(ui::Object*) {
    db::Query& q = qryCategoriaEntradaUsuario;
    if (SomenteLeitura() || !q.Active() || q.IsEmpty() || !confirmaExclusao()) return;
    db::Query d("Data_Base");
    d.SQL = "DELETE FROM norda_mat.categoria_entrada_usuario WHERE id_categoria_entrada_usuario = :id";
    d.ParamByName("id").AsVariant(q.FieldByName("ID_CATEGORIA_ENTRADA_USUARIO").AsVariant());
    d.ExecSQL();
    abreUsuarios();
}
