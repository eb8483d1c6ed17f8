// The category editor's child lists: rows of other tables that belong to the category shown,
// each written as soon as it is posted or deleted, never inside the category's own save. Each add
// saves the category first, as the rows need it stored.
#include "categories/U_AdicionaDEPARA.h"
#include "categories/U_Categoria_Nota_Entrada.h"
#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>

namespace {

constexpr const char* kInformacao = ".:: Informação ::.";

void informa(const char* texto) {
    ui::dialogs().MessageBox(texto, kInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
    ui::Abort();
}

// The eight tables under a category.
constexpr const char* kTabelasFilhas[] = {
    "norda_mat.depara_natureza_operacao",  "norda_mat.depara_situacao_tributaria",
    "norda_mat.depara_situacao_tributaria_ipi", "norda_mat.depara_st_pis_cofins",
    "norda_mat.categoria_ajustes_efd",     "norda_mat.categoria_excecao_uf_cfop",
    "norda_mat.categoria_entrada_nat_frete", "norda_mat.categoria_entrada_usuario"};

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

std::string minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared by the lists.

double TF_Categoria_Nota_Entrada_Detalhe::chaveCategoria() const {
    const db::Field& f = linha().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA");
    return f.IsNull() ? 0 : f.AsFloat();
}

bool TF_Categoria_Nota_Entrada_Detalhe::podeAlterarFilhos() const {
    return !SomenteLeitura() && editandoOuInserindo() &&
           !linha().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull();
}

void TF_Categoria_Nota_Entrada_Detalhe::gravaCategoria() {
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
        const std::string chave = minusculas(d.chave), de = minusculas(d.de), para = minusculas(d.para);
        updates[i]->InsertSQL = std::string("INSERT INTO ") + d.tabela + " (" + chave +
                                ", sequencial_categoria_entrada, " + de + ", " + para + ") VALUES (:" + d.chave +
                                ", :SEQUENCIAL_CATEGORIA_ENTRADA, :" + d.de + ", :" + d.para + ")";
        const std::string onde = " WHERE " + chave + " = :OLD_" + d.chave +
                                 " AND sequencial_categoria_entrada = :OLD_SEQUENCIAL_CATEGORIA_ENTRADA AND " + de +
                                 " = :OLD_" + d.de + " AND " + para + " = :OLD_" + d.para;
        updates[i]->ModifySQL = std::string("UPDATE ") + d.tabela + " SET " + de + " = :" + d.de + ", " + para +
                                " = :" + d.para + onde;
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

// The dialog of the moment, of this list's kind: one left from another kind goes, as its codes
// would be checked against the other kind's table.
TF_AdicionaDEPARA& dialogoDEPARA(TF_Categoria_Nota_Entrada_Detalhe& editor, const std::string& tipo) {
    if (F_AdicionaDEPARA && F_AdicionaDEPARA->vNomeTabela != tipo) {
        F_AdicionaDEPARA->Free();
        F_AdicionaDEPARA = nullptr;
    }
    if (!F_AdicionaDEPARA) F_AdicionaDEPARA = ui::application().CreateForm<TF_AdicionaDEPARA>(tipo, editor);
    editor.vCodigo_De.clear();
    editor.vCodigo_Para.clear();
    return *F_AdicionaDEPARA;
}

} // namespace

void TF_Categoria_Nota_Entrada_Detalhe::AdicionaDEPARA(ListaDEPARA& lista) {
    if (!podeAlterarFilhos()) return;
    gravaCategoria();
    TF_AdicionaDEPARA& dialogo = dialogoDEPARA(*this, lista.tipo);
    dialogo.NovoRegistro(*lista.query);
}

void TF_Categoria_Nota_Entrada_Detalhe::ModificaDEPARA(ListaDEPARA& lista) {
    if (!podeAlterarFilhos() || !lista.query->Active() || lista.query->IsEmpty()) return;
    TF_AdicionaDEPARA& dialogo = dialogoDEPARA(*this, lista.tipo);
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
    TF_AdicionaDEPARA& dialogo = dialogoDEPARA(*this, lista.tipo);
    struct Libera {
        ~Libera() {
            if (F_AdicionaDEPARA) F_AdicionaDEPARA->Free();
            F_AdicionaDEPARA = nullptr;
        }
    } libera;
    dialogo.ExcluiRegistro(*lista.query, true, 0);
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
