#include "efd/v015-018/EditorInventario.h"

#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "frame/C_DetailGrid5.h"
#include "frame/C_PesquisaGlobal5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Database.h"
#include "platform/db/FieldValue.h"
#include "platform/text/DecimalMath.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Dialogs.h"

#include <chrono>

namespace efd316 {

namespace {

// Every material kept in stock as "M" and its code, and every product, with name and unit.
const char* const kItens = R"(SELECT codigo "Código", descricao "Descrição", unidade "Unidade Medida"
  FROM (SELECT 'M' || CAST(m.codigo_material AS varchar) AS codigo, m.nome AS descricao, m.unidade_medida AS unidade
          FROM norda_mat.material m
         WHERE m.tipo_material IN ('M', 'S')
        UNION ALL
        SELECT p.codigo_produto, p.descricao, coalesce(p.unidade_medida, m.unidade_medida)
          FROM norda_ven.produto p
          LEFT JOIN norda_mat.material m ON m.codigo_material = p.codigo_material) itens)";

// Every product as "P" and its code, then every material as "M" and its code.
const char* const kItensPeM = R"(SELECT codigo "Código", descricao "Descrição"
  FROM (SELECT 'P' || p.codigo_produto AS codigo, p.descricao, 1 AS ordem FROM norda_ven.produto p
        UNION ALL
        SELECT 'M' || CAST(m.codigo_material AS varchar), m.nome, 2 FROM norda_mat.material m) itens
 ORDER BY ordem)";

// The description and unit of a "P" code (its product) and of any other (its material).
const char* const kProdutoPeM =
    "SELECT descricao, unidade_medida FROM norda_ven.produto WHERE 'P' || codigo_produto = :codigo";
const char* const kMaterialPeM = "SELECT nome, unidade_medida FROM norda_mat.material"
                                 " WHERE 'M' || CAST(codigo_material AS varchar) = :codigo";

// The loader over a record source of the layout: its items, one row each, without ownership.
std::string cargaDaFonte(const std::string& fonte) {
    return "SELECT h.cod_item, h.descricao, h.unid, h.qtd, h.vl_unit, h.vl_item, CAST(NULL AS numeric) AS ind_prop,"
           "       CAST(NULL AS numeric) AS cod_part, CAST(NULL AS varchar) AS codigo_almoxarifado"
           "  FROM (" + fonte + ") h"
           " ORDER BY h.cod_item COLLATE ucs_basic";
}

const char* const kTabelasPreco = R"(SELECT numero_tabela "Número Tabela", descricao "Descrição"
  FROM norda_ven.tabela_preco
 WHERE cancelado = 0)";

// The active accounts of the company and of the companies it is a branch of.
const char* const kContas = R"(SELECT conta "Conta Contábil", descricao "Descrição", codigo_conta_contabil
  FROM norda_fis.conta_contabil c
 WHERE c.ativa = 1
   AND (c.codigo_empresa = CAST(:empresa AS integer)
        OR c.codigo_empresa IN (SELECT f.codigo_empresa FROM norda_fis.filial f
                                 WHERE f.codigo_empresa_filial = CAST(:empresa AS integer)))
 ORDER BY conta)";

const char* const kTipoEstoque = "CASE coalesce(ind_prop, 0) WHEN 1 THEN 'Próprio Posse de Terceiro'"
                                 " WHEN 2 THEN 'Estoque de Terceiro' ELSE 'Próprio' END";

// The loader: one row per item and warehouse of the layout's stored ownership. Without ownership
// the rows carry none. An item's value is cut to the cent once per ownership, as H010 has a line
// per item, ownership and owner (rounded, or truncated as H010 cuts that line where the window
// says so): each row takes the running value up to it less the running value before it, so the
// rows of one line held in several warehouses add up to the line's value cut once instead of to
// the sum of their own cuts.
std::string inventarioSql(const efd::Layout& leiaute, bool truncado) {
    const auto corte = [&](const std::string& v) { return (truncado ? "trunc(" : "round(") + v + ", 2)"; };
    const bool semPropriedade = leiaute.temRecurso(kInventarioSemPropriedade);
    const std::string propriedade = semPropriedade ? "" : ", l.ind_prop, l.cod_part, l.codigo_almoxarifado";
    const std::string colunasDaPropriedade =
        semPropriedade ? "CAST(NULL AS numeric) AS ind_prop, CAST(NULL AS numeric) AS cod_part,"
                         "        CAST(NULL AS varchar) AS codigo_almoxarifado"
                       : "v.ind_prop, v.cod_part, v.codigo_almoxarifado,"
                         "        (SELECT en.nome FROM norda_ven.entidade en WHERE en.codigo_entidade = v.cod_part)"
                         " AS nome_entidade,"
                         "        " +
                             std::string(kTipoEstoque) + " AS tipo_estoque";
    return "WITH l AS (" + SqlLinhasInventario(leiaute) +
           "),"
           " g AS ("
           "  SELECT l.cod_item, substr(l.descricao, 1, 200) AS descricao, l.unid, trunc(sum(l.qtd), 3) AS qtd,"
           "         trunc(max(l.vl_unit), 6) AS vl_unit,"
           "         CASE WHEN CAST(:ultimo_processamento AS varchar) = 'S' AND count(l.vl_item) > 0"
           "              THEN sum(l.vl_item) END AS armazenado" +
           propriedade +
           "    FROM l"
           "   GROUP BY l.cod_item, substr(l.descricao, 1, 200), l.unid" +
           propriedade +
           "  HAVING sum(l.qtd) > 0),"
           " v AS ("
           "  SELECT g.*, sum(g.qtd * g.vl_unit) OVER (PARTITION BY g.cod_item, g.descricao, g.unid" +
           (semPropriedade ? "" : ", g.ind_prop, g.cod_part ORDER BY g.codigo_almoxarifado") +
           "                                          ROWS UNBOUNDED PRECEDING) AS acumulado"
           "    FROM g)"
           " SELECT v.cod_item, v.descricao, v.unid, v.qtd, v.vl_unit,"
           "        coalesce(v.armazenado,"
           "                 " +
           corte("v.acumulado") + " - " + corte("v.acumulado - v.qtd * v.vl_unit") +
           ") AS vl_item,"
           "        " +
           colunasDaPropriedade +
           "   FROM v"
           "  ORDER BY v.cod_item COLLATE ucs_basic" +
           (semPropriedade ? "" : ", v.ind_prop, v.cod_part");
}

// The stored rows the grid edits, with the kind of stock and the third party's name where the grid
// shows them.
std::string inventarioEfdSql(bool terceiros) {
    return "SELECT i.id_inventario_efd, i.empresa, i.data_inicial, i.data_final, i.data_base, i.cod_item,"
           "       i.descricao, i.unid, i.qtd, i.vl_unit, coalesce(i.vl_item, round(i.qtd * i.vl_unit, 2)) AS vl_item,"
           "       i.ind_prop, i.cod_part, i.codigo_almoxarifado" +
           (terceiros ? ", " + std::string(kTipoEstoque) +
                            " AS tipo_estoque,"
                            "       (SELECT en.nome FROM norda_ven.entidade en"
                            "         WHERE CAST(en.codigo_entidade AS varchar) = i.cod_part) AS nome_entidade"
                      : std::string()) +
           "  FROM norda_fis.inventario_efd i"
           " WHERE i.empresa = CAST(:empresa AS varchar)"
           "   AND i.data_inicial = date_trunc('day', CAST(:data_inicial AS timestamp))"
           "   AND i.data_final = date_trunc('day', CAST(:data_final AS timestamp))"
           "   AND date_trunc('day', i.data_base) = date_trunc('day', CAST(:data_base AS timestamp))"
           " ORDER BY i.cod_item COLLATE ucs_basic, i.id_inventario_efd";
}

const char* const kInsereInventario = R"(
INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base, cod_item,
                                      descricao, unid, qtd, vl_unit, vl_item, ind_prop, cod_part, codigo_almoxarifado)
VALUES (nextval('norda_fis.sq_inventario_efd'), :empresa, date_trunc('day', CAST(:data_inicial AS timestamp)),
        date_trunc('day', CAST(:data_final AS timestamp)), date_trunc('day', CAST(:data_base AS timestamp)),
        :cod_item, :descricao, :unid, :qtd, :vl_unit, :vl_item, :ind_prop, :cod_part, :codigo_almoxarifado)
)";

void aviso(const char* texto) {
    ui::dialogs().MessageDlg(texto, ui::MsgDlgType::Warning, ui::mbOK);
    ui::Abort();
}

bool confirma(const char* texto) {
    return ui::dialogs().MessageDlg(texto, ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes;
}

std::string aparado(const std::string& s) {
    const auto i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

frame::TF_PesquisaGlobal5& pesquisa() {
    using frame::F_PesquisaGlobal5;
    if (!F_PesquisaGlobal5) F_PesquisaGlobal5 = ui::application().CreateForm<frame::TF_PesquisaGlobal5>();
    return *F_PesquisaGlobal5;
}

// Applies and commits one posted or deleted row; a failure rolls back, keeps the row for the clerk
// and goes on to the error form.
void aplica(db::Query& q) {
    db::Database& banco = q.database();
    const bool propria = !banco.InTransaction();
    if (propria) banco.StartTransaction();
    try {
        q.ApplyUpdates();
        if (propria) banco.Commit();
        q.CommitUpdates();
    } catch (...) {
        if (propria) banco.Rollback();
        throw;
    }
}

} // namespace

std::optional<text::DateTime> VigenciaBlocoKDaLista() {
    // The list's company box holds the company chosen there (the lowest code of its group).
    auto* lista = dynamic_cast<ui::Form*>(ui::application().FindComponent("F_ApuracaoIcmsIPI"));
    auto* empresa = lista ? dynamic_cast<ui::LookupCombo*>(lista->FindComponent("cmbEmpresa")) : nullptr;
    if (!empresa || empresa->KeyValue().isNull()) return std::nullopt;
    const db::Variant v =
        BuscaValorTabela("norda_fis.empresa", "data_vigencia_bloco_k", "codigo_empresa", "", empresa->KeyValue());
    if (v.isNull()) return std::nullopt;
    return text::dateOf(db::ToFieldValue(v));
}

EditorInventario::EditorInventario(ui::Form& form, ui::SpeedButton* gerar, const Periodo& periodo,
                                   const efd::Layout& leiaute, const DesenhoInventario& desenho)
    : ui::Component(&form, "EditorInventario"), form_(form), gerar_(gerar), periodo_(periodo), desenho_(desenho),
      semPropriedade_(leiaute.temRecurso(kInventarioSemPropriedade)),
      cadaAlmoxarifado_(leiaute.temRecurso(kInventarioCadaAlmoxarifado)) {
    CheckBox2 = new ui::CheckBox(&form, "CheckBox2", "Gerar Bloco H - Inventário Físico");
    CheckBox2->SetBounds(8, 120, 300, 20);
    lblDataBase = new ui::Label(&form, "lblDataBase", "Data Base");
    lblDataBase->SetBounds(8, 148, 80, 16);
    cxdDataBase = new ui::DateEdit(&form, "cxdDataBase");
    cxdDataBase->SetBounds(8, 166, 120, 21);
    lblConta = new ui::Label(&form, "lblConta", "Conta Contábil");
    lblConta->SetBounds(140, 148, 100, 16);
    DBEdtConta = new ui::Edit(&form, "DBEdtConta");
    DBEdtConta->SetBounds(140, 166, 140, 21);
    b_conta_contabil = new ui::SpeedButton(&form, "b_conta_contabil", "...");
    b_conta_contabil->SetBounds(282, 166, 23, 21);
    lblContaContabil = new ui::Label(&form, "lblContaContabil");
    lblContaContabil->SetCaption("");
    lblContaContabil->SetBounds(140, 190, 300, 16);
    chkRegistroH010 = new ui::CheckBox(&form, desenho_.janelaPelaCaixa ? "CheckBox1" : "chkRegistroH010",
                                       "Editar Itens do Inventário - RegistroH010");
    chkRegistroH010->SetBounds(8, 212, 300, 20);
    chkItensInativos = new ui::CheckBox(&form, "chkItensInativos", "Não incluir Itens Inativos");
    chkItensInativos->SetChecked(true);
    chkItensInativos->SetEnabled(false);
    chkItensInativos->SetBounds(8, 236, 300, 20);
    lblValorUnitarioBaseado = new ui::Label(&form, "lblValorUnitarioBaseado", "Valor Unitário Baseado em");
    lblValorUnitarioBaseado->SetBounds(320, 40, 200, 16);
    cxRadioGroup2ValorUnitario = new ui::RadioGroup(&form, "cxRadioGroup2ValorUnitario");
    cxRadioGroup2ValorUnitario->SetItems(desenho_.valoresUnitarios);
    cxRadioGroup2ValorUnitario->SetItemIndex(0);
    cxRadioGroup2ValorUnitario->SetBounds(320, 58, 200, 110);
    L_TabelaPreco = new ui::Label(&form, "L_TabelaPreco", "Tabela Preço");
    L_TabelaPreco->SetBounds(320, 174, 80, 16);
    Ed_TabelaPreco = new ui::Edit(&form, "Ed_TabelaPreco");
    Ed_TabelaPreco->SetText("0");
    Ed_TabelaPreco->SetBounds(320, 192, 80, 21);
    Btn_TabelaPreco = new ui::SpeedButton(&form, "Btn_TabelaPreco", "...");
    Btn_TabelaPreco->SetBounds(402, 192, 23, 21);
    L_DescricaoTabela = new ui::Label(&form, "L_DescricaoTabela", "<Todos>");
    L_DescricaoTabela->SetBounds(430, 195, 200, 16);
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{L_TabelaPreco, Ed_TabelaPreco, Btn_TabelaPreco, L_DescricaoTabela})
        c->SetVisible(false);
    Label5 = new ui::Label(&form, "Label5", "Opção de Inclusão");
    Label5->SetBounds(640, 40, 200, 16);
    cxRadioGroup3 = new ui::RadioGroup(&form, "cxRadioGroup3");
    cxRadioGroup3->SetItems({"Valores do Sistema", "Último Processamento", "Vazio"});
    cxRadioGroup3->SetItemIndex(0);
    cxRadioGroup3->SetBounds(640, 58, 180, 90);
    SpeedButton1 = new ui::SpeedButton(&form, "SpeedButton1", "Carregar");
    SpeedButton1->SetHint("Carregar o inventário pela Opção de Inclusão");
    SpeedButton1->SetBounds(830, 58, 100, 26);

    GroupBox1 = new ui::GroupBox(&form, "GroupBox1", "Registro H010 - Itens do Inventário");
    GroupBox1->SetBounds(8, 262, 930, 350);
    // The narrower window: the load button under the inclusion options, the grid at its width.
    if (desenho_.janelaPelaCaixa) {
        SpeedButton1->SetBounds(640, 154, 100, 26);
        GroupBox1->SetBounds(8, 262, 810, 320);
    }
    b_AdicionaProduto = new ui::SpeedButton(GroupBox1, "b_AdicionaProduto", "+");
    b_AdicionaProduto->SetHint("Inclui Item");
    b_AdicionaProduto->SetBounds(8, 20, 26, 26);
    b_ExcluiProduto = new ui::SpeedButton(GroupBox1, "b_ExcluiProduto", "-");
    b_ExcluiProduto->SetHint("Exclui Item");
    b_ExcluiProduto->SetBounds(38, 20, 26, 26);
    if (desenho_.gradeLivre) {
        NavegadorExclui = new ui::SpeedButton(GroupBox1, "NavegadorExclui", "x");
        NavegadorExclui->SetHint("Excluir");
        NavegadorExclui->SetBounds(68, 20, 26, 26);
    }
    // A window that lists the items itself (semGrade) has no grid here, nor its buttons.
    if (desenho_.semGrade) {
        b_AdicionaProduto->SetVisible(false);
        b_ExcluiProduto->SetVisible(false);
    } else {
        montaGrade();
    }

    Q_Inventario.Name = "Q_Inventario";
    Q_Inventario.SQL.SetText(leiaute.expande(inventarioSql(leiaute, desenho_.valorTruncado)));
    Q_InventarioEFD.Name = "Q_InventarioEFD";
    Q_InventarioEFD.SQL.SetText(inventarioEfdSql(desenho_.colunasDeTerceiros));
    Q_InventarioEFD.CachedUpdates = true;
    Q_InventarioEFD.UpdateObject = &Upd_InventarioEFD;
    Upd_InventarioEFD.ModifySQL.SetText(
        "UPDATE norda_fis.inventario_efd SET cod_item = :COD_ITEM, descricao = :DESCRICAO, unid = :UNID, qtd = :QTD,"
        " vl_unit = :VL_UNIT, vl_item = :VL_ITEM WHERE id_inventario_efd = :OLD_ID_INVENTARIO_EFD");
    Upd_InventarioEFD.InsertSQL.SetText(
        "INSERT INTO norda_fis.inventario_efd (id_inventario_efd, empresa, data_inicial, data_final, data_base,"
        " cod_item, descricao, unid, qtd, vl_unit, vl_item) VALUES (:ID_INVENTARIO_EFD, :EMPRESA, :DATA_INICIAL,"
        " :DATA_FINAL, date_trunc('day', CAST(:DATA_BASE AS timestamp)), :COD_ITEM, :DESCRICAO, :UNID, :QTD,"
        " :VL_UNIT, :VL_ITEM)");
    Upd_InventarioEFD.DeleteSQL.SetText(
        "DELETE FROM norda_fis.inventario_efd WHERE id_inventario_efd = :OLD_ID_INVENTARIO_EFD");
    // The load takes what the run's own inventory source reads, so both hold the same items.
    if (!desenho_.fonteDaCarga.empty())
        Q_Inventario.SQL.SetText(leiaute.expande(cargaDaFonte(leiaute.registro(desenho_.fonteDaCarga).sql)));

    ui::on(CheckBox2->OnClick, this, &EditorInventario::CheckBox2Click);
    if (!desenho_.travaPelaApuracao) ui::on(cxdDataBase->OnExit, this, &EditorInventario::cxdDataBaseExit);
    ui::on(chkRegistroH010->OnClick, this, &EditorInventario::chkRegistroH010Click);
    ui::on(SpeedButton1->OnClick, this, &EditorInventario::SpeedButton1Click);
    ui::on(cxRadioGroup3->OnClick, this, &EditorInventario::cxRadioGroup3Click);
    ui::on(cxRadioGroup2ValorUnitario->OnClick, this, &EditorInventario::cxRadioGroup2ValorUnitarioClick);
    ui::on(Btn_TabelaPreco->OnClick, this, &EditorInventario::Btn_TabelaPrecoClick);
    ui::on(Ed_TabelaPreco->OnExit, this, &EditorInventario::Ed_TabelaPrecoExit);
    ui::on(Ed_TabelaPreco->OnKeyDown, this, &EditorInventario::Ed_TabelaPrecoKeyDown);
    ui::on(b_conta_contabil->OnClick, this, &EditorInventario::b_conta_contabilClick);
    ui::on(DBEdtConta->OnExit, this, &EditorInventario::DBEdtContaExit);
    ui::on(DBEdtConta->OnKeyDown, this, &EditorInventario::DBEdtContaKeyDown);
    ui::on(b_AdicionaProduto->OnClick, this, &EditorInventario::b_AdicionaProdutoClick);
    ui::on(b_ExcluiProduto->OnClick, this, &EditorInventario::b_ExcluiProdutoClick);
    if (desenho_.semContaNemSituacao) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{lblConta, DBEdtConta, b_conta_contabil,
                                                                  lblContaContabil, chkItensInativos})
            c->SetVisible(false);
        chkItensInativos->SetChecked(false);
    }
    if (desenho_.gradeLivre) {
        if (cxGrid1DBTableView1) {
            cxGrid1DBTableView1->SetEditing(true);
            ui::on(cxGrid1DBTableView1->OnKeyDown, this, &EditorInventario::cxGrid1DBTableView1KeyDown);
        }
        ui::on(NavegadorExclui->OnClick, this, &EditorInventario::b_ExcluiProdutoClick);
    }
    ui::on(Q_InventarioEFD.AfterOpen, this, &EditorInventario::Q_InventarioEFDAfterOpen);
    ui::on(Q_InventarioEFD.AfterInsert, this, &EditorInventario::Q_InventarioEFDAfterInsert);
    ui::on(Q_InventarioEFD.BeforeEdit, this, &EditorInventario::Q_InventarioEFDBeforeEdit);
    ui::on(Q_InventarioEFD.AfterPost, this, &EditorInventario::Q_InventarioEFDAfterPost);
    ui::on(Q_InventarioEFD.AfterDelete, this, &EditorInventario::Q_InventarioEFDAfterDelete);
}

// The grid of the stored rows, its columns and its menu.
void EditorInventario::montaGrade() {
    cxGrid1 = new ui::Grid(GroupBox1, "cxGrid1");
    cxGrid1->SetBounds(8, 50, desenho_.janelaPelaCaixa ? 794 : 914, desenho_.janelaPelaCaixa ? 260 : 290);
    cxGrid1DBTableView1 = cxGrid1->AddTableView("cxGrid1DBTableView1");
    cxGrid1DBTableView1->SetDataSource(&DS_InventarioEFD);
    auto coluna = [this](const char* campo, const char* titulo, int largura) {
        return cxGrid1DBTableView1->CreateColumn(std::string("cxGrid1DBTableView1") + campo, campo, titulo, largura);
    };
    ui::Column* codigo = coluna("COD_ITEM", "Código", 80);
    codigo->SetEditor(ui::EditorKind::ButtonEdit);
    codigo->SetFooter(ui::SummaryKind::Count, "0");
    coluna("DESCRICAO", "Descrição Item", 220)->SetReadOnly(true);
    if (desenho_.colunasDeTerceiros) {
        coluna("TIPO_ESTOQUE", "Tipo Estoque", 150)->SetReadOnly(true);
        coluna("NOME_ENTIDADE", "Entidade Terceiro", 160)->SetReadOnly(true);
    }
    coluna("UNID", "Unid", 40)->SetReadOnly(true);
    ui::Column* qtd = coluna("QTD", "Qtde", 80);
    ui::Column* unitario = coluna("VL_UNIT", "Valor", 85);
    coluna("VL_ITEM", "Total Item", 95)->SetFooter(ui::SummaryKind::Sum, ",0.00");
    cxGrid1DBTableView1->SetFooterVisible(true);
    cxGrid1DBTableView1->SetColumnAutoWidth(desenho_.colunasNaLargura);
    PopupMenu4 = new ui::PopupMenu(cxGrid1, "PopupMenu4");
    Adiciona3 = PopupMenu4->Add("Adiciona3", "Adiciona", "Ins");
    Modifica3 = PopupMenu4->Add("Modifica3", "Modifica", "Alt+Enter");
    Modifica3->SetEnabled(false);
    Exclui3 = PopupMenu4->Add("Exclui3", "Exclui", "Ctrl+Del");
    cxGrid1DBTableView1->SetPopupMenu(PopupMenu4);
    ui::on(Adiciona3->OnClick, this, &EditorInventario::Adiciona3Click);
    ui::on(Exclui3->OnClick, this, &EditorInventario::Exclui3Click);
    ui::on(codigo->OnButtonClick, this, &EditorInventario::cxGrid1DBTableView1COD_ITEMPropertiesButtonClick);
    ui::on(codigo->OnValidate, this, &EditorInventario::cxGrid1DBTableView1COD_ITEMPropertiesValidate);
    ui::on(qtd->OnValidate, this, &EditorInventario::cxGrid1DBTableView1QTDPropertiesValidate);
    ui::on(unitario->OnValidate, this, &EditorInventario::cxGrid1DBTableView1VL_UNITPropertiesValidate);
}

void EditorInventario::MostraConta(const db::Variant& contaContabil) {
    vconta_contabil = db::Variant();
    if (contaContabil.isNull()) return;
    vconta_contabil = contaContabil;
    db::Query q("Data_Base");
    q.SQL.SetText("SELECT descricao, conta FROM norda_fis.conta_contabil WHERE codigo_conta_contabil = :codigo");
    q.ParamByName("codigo").AsVariant(contaContabil);
    q.Open();
    if (!q.Eof()) {
        lblContaContabil->SetCaption(q.FieldByName("descricao").AsString());
        DBEdtConta->SetText(q.FieldByName("conta").AsString());
    }
}

void EditorInventario::FormShow() {
    GroupBox1->SetVisible(false);
    Label5->SetVisible(false);
    cxRadioGroup3->SetVisible(false);
    cxRadioGroup2ValorUnitario->SetVisible(false);
    lblValorUnitarioBaseado->SetVisible(false);
    const bool bloco = CheckBox2->Checked();
    cxdDataBase->SetEnabled(bloco);
    chkRegistroH010->SetEnabled(bloco);
    if (bloco)
        cxdDataBase->SetDate(periodo_.dataFinal);
    else
        cxdDataBase->ClearDate();
    SpeedButton1->SetEnabled(false);
    DBEdtConta->SetEnabled(bloco);
    b_conta_contabil->SetEnabled(bloco);
    DBEdtConta->SetColor(bloco ? ui::clWindow : ui::clMenu);
}

void EditorInventario::ajustaTela(bool expandir) {
    form_.SetTop(expandir ? 50 : 172);
    form_.SetHeight(expandir ? 657 : 335);
    form_.SetWidth(957);
    GroupBox1->SetVisible(expandir);
}

void EditorInventario::abreInventarioEFD() {
    Q_InventarioEFD.Close();
    Q_InventarioEFD.ParamByName("data_base")
        .AsVariant(cxdDataBase->Date() ? db::Variant(*cxdDataBase->Date()) : db::Variant());
    Q_InventarioEFD.ParamByName("data_inicial").AsDateTime(periodo_.dataInicial);
    Q_InventarioEFD.ParamByName("data_final").AsDateTime(periodo_.dataFinal);
    Q_InventarioEFD.ParamByName("empresa").AsString(std::to_string(periodo_.empresa));
    Q_InventarioEFD.Open();
}

void EditorInventario::CheckBox2Click(ui::Object*) {
    if (CheckBox2->Checked() && desenho_.janelaPelaCaixa) {
        // No lock by block K and no editor opened for the clerk: the options at the period's end.
        cxdDataBase->SetEnabled(true);
        chkRegistroH010->SetEnabled(true);
        cxdDataBase->SetDate(periodo_.dataFinal);
        SpeedButton1->SetEnabled(false);
        cxRadioGroup2ValorUnitario->SetVisible(!desenho_.semValoracao);
        lblValorUnitarioBaseado->SetVisible(!desenho_.semValoracao);
        if (gerar_ && !chkRegistroH010->Checked()) gerar_->SetEnabled(true);
        if (desenho_.semContaNemSituacao) return;
        DBEdtConta->SetEnabled(true);
        DBEdtConta->SetColor(ui::clWindow);
        b_conta_contabil->SetEnabled(true);
        chkItensInativos->SetEnabled(true);
        return;
    }
    if (CheckBox2->Checked()) {
        cxdDataBase->SetEnabled(true);
        chkRegistroH010->SetEnabled(true);
        if (cxdDataBase->IsEmpty() || desenho_.travaPelaApuracao) cxdDataBase->SetDate(periodo_.dataFinal);
        SpeedButton1->SetEnabled(false);
        cxRadioGroup2ValorUnitario->SetVisible(!desenho_.semValoracao);
        lblValorUnitarioBaseado->SetVisible(!desenho_.semValoracao);
        DBEdtConta->SetEnabled(true);
        DBEdtConta->SetColor(ui::clWindow);
        b_conta_contabil->SetEnabled(true);
        chkItensInativos->SetEnabled(true);

        db::Query q("Data_Base");
        q.SQL.SetText("SELECT coalesce(gera_bloco_k, 0) AS gera_bloco_k FROM norda_fis.apuracao_icms"
                      " WHERE id_apuracao_icms = :id_apuracao_icms AND codigo_empresa = :codigo_empresa");
        q.ParamByName("id_apuracao_icms").AsInteger(periodo_.idApuracao);
        q.ParamByName("codigo_empresa").AsInteger(periodo_.empresa);
        q.Open();
        if (q.IsEmpty()) return;
        const bool geraBlocoK = q.FieldByName("gera_bloco_k").AsInteger() == 1;
        q.Close();

        bool travado = false;
        if (desenho_.travaPelaApuracao) {
            travado = geraBlocoK;
        } else {
            // From the block-K start date on (the day itself included) the inventory is the system's.
            const auto vigencia = VigenciaBlocoK ? VigenciaBlocoK() : std::nullopt;
            const auto base = cxdDataBase->Date();
            travado = vigencia && base &&
                      std::chrono::floor<std::chrono::days>(*base) >= std::chrono::floor<std::chrono::days>(*vigencia);
        }
        if (travado) {
            chkRegistroH010->SetChecked(false);
            chkRegistroH010->SetEnabled(false);
            b_AdicionaProduto->SetVisible(false);
            b_ExcluiProduto->SetVisible(false);
            if (cxGrid1DBTableView1) cxGrid1DBTableView1->SetEditing(false);
            SpeedButton1->SetEnabled(true);
            if (cxGrid1DBTableView1) cxGrid1DBTableView1->SetPopupMenu(nullptr);
            abreInventarioEFD();
            ajustaTela(true);
            Label5->SetVisible(true);
            cxRadioGroup3->SetVisible(true);
        } else {
            chkRegistroH010->SetChecked(true);
            chkRegistroH010->SetEnabled(true);
            b_AdicionaProduto->SetVisible(!desenho_.semGrade);
            b_ExcluiProduto->SetVisible(!desenho_.semGrade);
            if (cxGrid1DBTableView1) cxGrid1DBTableView1->SetEditing(true);
            SpeedButton1->SetEnabled(chkRegistroH010->Checked());
            if (cxGrid1DBTableView1) cxGrid1DBTableView1->SetPopupMenu(PopupMenu4);
        }
        return;
    }
    // Unchecking the edit box runs its handler, which frees the base date: the date goes after it.
    chkRegistroH010->SetEnabled(false);
    chkRegistroH010->SetChecked(false);
    cxdDataBase->SetEnabled(false);
    cxdDataBase->ClearDate();
    SpeedButton1->SetEnabled(false);
    Label5->SetVisible(false);
    cxRadioGroup3->SetVisible(false);
    cxRadioGroup2ValorUnitario->SetVisible(false);
    lblValorUnitarioBaseado->SetVisible(false);
    chkItensInativos->SetEnabled(false);
    DBEdtConta->SetEnabled(false);
    DBEdtConta->SetText("");
    DBEdtConta->SetColor(ui::clMenu);
    // No inventory, no account: the box shows none, so none is kept.
    vconta_contabil = db::Variant();
    lblContaContabil->SetCaption("");
    b_conta_contabil->SetEnabled(false);
    // The narrower window's size is its editor box's.
    if (!desenho_.janelaPelaCaixa) ajustaTela(false);
}

void EditorInventario::cxdDataBaseExit(ui::Object* Sender) {
    CheckBox2Click(Sender);
}

void EditorInventario::chkRegistroH010Click(ui::Object*) {
    const bool marcado = chkRegistroH010->Checked();
    if (marcado && !desenho_.caixaSemGrade) abreInventarioEFD();
    if (desenho_.janelaPelaCaixa) {
        // The window keeps its place; the file waits for a load while the editor is open.
        form_.SetWidth(835);
        form_.SetHeight(marcado ? 621 : 350);
        GroupBox1->SetVisible(marcado);
        if (gerar_) gerar_->SetEnabled(!marcado);
    } else {
        ajustaTela(marcado);
    }
    Label5->SetVisible(marcado);
    cxRadioGroup3->SetVisible(marcado);
    SpeedButton1->SetEnabled(marcado);
    b_AdicionaProduto->SetEnabled(false);
    b_ExcluiProduto->SetEnabled(false);
    cxdDataBase->SetEnabled(true);
    cxdDataBase->SetColor(ui::clWindow);
    // The grid stays empty until a load fills it.
    if (desenho_.caixaSemGrade) Q_InventarioEFD.Close();
}

void EditorInventario::cxRadioGroup3Click(ui::Object*) {
    Q_InventarioEFD.Close();
    if (desenho_.opcaoDesligaBotoes) {
        b_AdicionaProduto->SetEnabled(false);
        b_ExcluiProduto->SetEnabled(false);
    }
}

void EditorInventario::abreInventario(const std::string& ultimoProcessamento) {
    Q_Inventario.Close();
    Q_Inventario.ParamByName("data_base")
        .AsVariant(cxdDataBase->Date() ? db::Variant(*cxdDataBase->Date()) : db::Variant());
    Q_Inventario.ParamByName("codigo_empresa").AsInteger(periodo_.empresa);
    Q_Inventario.ParamByName("data_inicial").AsDateTime(periodo_.dataInicial);
    Q_Inventario.ParamByName("data_final").AsDateTime(periodo_.dataFinal);
    // A layout that values the inventory at the product's cost alone binds no basis and no table.
    if (db::Param* custo = Q_Inventario.GetParams().FindParam("custo"))
        custo->AsInteger(cxRadioGroup2ValorUnitario->ItemIndex());
    if (db::Param* tabela = Q_Inventario.GetParams().FindParam("sequencial_tabela_preco"))
        tabela->AsFloat(nSeq_TabelaPreco);
    Q_Inventario.ParamByName("ultimo_processamento").AsString(ultimoProcessamento);
    Q_Inventario.ParamByName("empresa").AsString(std::to_string(periodo_.empresa));
    if (db::Param* situacao = Q_Inventario.GetParams().FindParam("situacao"))
        situacao->AsString(chkItensInativos->Checked() ? "B" : "T");
    Q_Inventario.Open();
}

void EditorInventario::SpeedButton1Click(ui::Object*) {
    // A load deletes the period's stored rows and writes new ones.
    const PermissoesUsuario direitos = LePermissoesUsuario();
    if (direitos.NO_Insert) aviso(MsgSemPermissaoIncluir);
    if (direitos.NO_Delete) aviso(MsgSemPermissaoExcluir);
    if (PeriodoDaCarga) {
        Periodo p = PeriodoDaCarga(periodo_);
        p.idApuracao = periodo_.idApuracao;
        periodo_ = p;
    }

    cxdDataBase->SetEnabled(false);
    cxdDataBase->SetColor(ui::clMenu);
    if (gerar_) gerar_->SetEnabled(true);
    const int opcao = cxRadioGroup3->ItemIndex();
    static const char* const perguntas[] = {
        "A Opção de Inclusão escolhida irá sobrepor os Valores do Último Processamento feito para esta Empresa e "
        "Período, com os Valores do Sistema. Deseja Continuar?",
        "A Opção de Inclusão escolhida irá trazer os dados do Último Processamento feito para esta Empresa e Período. "
        "Deseja Continuar?",
        "A Opção de Inclusão escolhida irá APAGAR os dados do Último Processamento feito para esta Empresa e Período. "
        "Deseja Continuar?"};
    static const char* const nomes[] = {" Opção de Inclusão: Valores do Sistema",
                                        " Opção de Inclusão: Último Processamento", " Opção de Inclusão: Vazio"};
    if (opcao < 0 || opcao > 2 || !confirma(perguntas[opcao])) ui::Abort();

    LogAuditoriaAtivo = true;
    std::string log = " Empresa: " + std::to_string(periodo_.empresa) +
                      " Período: " + text::FormatDateTime("dd/mm/yyyy", periodo_.dataInicial) + " a " +
                      text::FormatDateTime("dd/mm/yyyy", periodo_.dataFinal) + " Data Base: " + cxdDataBase->Text() +
                      nomes[opcao];
    GravaLogAuditoria(log, "Insert", "F_ExportacaoEFD");

    const std::string empresa = std::to_string(periodo_.empresa);
    abreInventario(opcao != 0 ? "S" : "N");
    if (opcao == 1) {
        // Stored rows of the base date stay as the clerk left them; without any the system's values come in.
        if (Q_Inventario.IsEmpty()) {
            abreInventario("N");
            gera_inventario(empresa);
        }
    } else {
        gera_inventario(empresa);
    }
    Q_Inventario.Close();
    abreInventarioEFD();
    b_AdicionaProduto->SetEnabled(true);
    b_ExcluiProduto->SetEnabled(true);
    if (gerar_) gerar_->SetEnabled(true);
}

void EditorInventario::gera_inventario(const std::string& empresa) {
    // One transaction: the period's rows go and the new ones come, or the earlier ones stay.
    db::Database& banco = Q_Inventario.database();
    const bool propria = !banco.InTransaction();
    if (propria) banco.StartTransaction();
    try {
        db::Query apaga(banco);
        apaga.SQL.SetText(std::string("DELETE FROM norda_fis.inventario_efd WHERE empresa = CAST(:empresa AS varchar)"
                                      " AND data_inicial = date_trunc('day', CAST(:data_inicial AS timestamp))"
                                      " AND data_final = date_trunc('day', CAST(:data_final AS timestamp))") +
                          (desenho_.cargaDaDataBase ? " AND date_trunc('day', data_base) ="
                                                      " date_trunc('day', CAST(:data_base AS timestamp))"
                                                    : ""));
        if (desenho_.cargaDaDataBase) apaga.ParamByName("data_base").AsDateTime(*cxdDataBase->Date());
        apaga.ParamByName("empresa").AsString(empresa);
        apaga.ParamByName("data_inicial").AsDateTime(periodo_.dataInicial);
        apaga.ParamByName("data_final").AsDateTime(periodo_.dataFinal);
        apaga.ExecSQL();
        if (cxRadioGroup3->ItemIndex() != 2) {
            db::Query insere(banco);
            insere.SQL.SetText(kInsereInventario);
            for (Q_Inventario.First(); !Q_Inventario.Eof(); Q_Inventario.Next()) {
                auto campo = [&](const char* nome) { return Q_Inventario.FieldByName(nome).AsVariant(); };
                const db::Variant part = campo("cod_part");
                const bool terceiro = !part.isNull() && part.toDouble() > 0;
                insere.ParamByName("empresa").AsString(empresa);
                insere.ParamByName("data_inicial").AsDateTime(periodo_.dataInicial);
                insere.ParamByName("data_final").AsDateTime(periodo_.dataFinal);
                insere.ParamByName("data_base").AsDateTime(*cxdDataBase->Date());
                for (const char* c : {"cod_item", "descricao", "unid", "qtd", "vl_unit", "vl_item"})
                    insere.ParamByName(c).AsVariant(campo(c));
                if (semPropriedade_) {
                    for (const char* c : {"ind_prop", "cod_part", "codigo_almoxarifado"})
                        insere.ParamByName(c).AsVariant(db::Variant());
                } else if (cadaAlmoxarifado_) {
                    // Each as a number, an empty one as 0.
                    auto numero = [&](const char* c) {
                        const db::Variant v = campo(c);
                        return db::Variant(v.isNull() || v.toString().empty() ? 0LL : std::stoll(v.toString()));
                    };
                    for (const char* c : {"ind_prop", "cod_part", "codigo_almoxarifado"})
                        insere.ParamByName(c).AsVariant(numero(c));
                } else {
                    insere.ParamByName("ind_prop").AsVariant(campo("ind_prop"));
                    insere.ParamByName("cod_part").AsVariant(terceiro ? db::Variant(part.toString()) : db::Variant());
                    insere.ParamByName("codigo_almoxarifado")
                        .AsVariant(terceiro ? campo("codigo_almoxarifado") : db::Variant());
                }
                insere.ExecSQL();
            }
        }
        if (propria) banco.Commit();
    } catch (...) {
        if (propria) banco.Rollback();
        throw;
    }
}

void EditorInventario::PreparaGeracao() {
    if (!CheckBox2->Checked()) return;
    if (cxRadioGroup2ValorUnitario->ItemIndex() == 2 && nSeq_TabelaPreco == 0) {
        Ed_TabelaPrecoExit(Ed_TabelaPreco);
        // An empty box names no table, and a valuation by table would value every item at zero.
        if (nSeq_TabelaPreco == 0) recusaTabelaPreco();
    }
    if (chkRegistroH010->Checked() &&
        (Q_InventarioEFD.State() == db::DataSetState::Insert || Q_InventarioEFD.State() == db::DataSetState::Edit))
        Q_InventarioEFD.Post();
}

void EditorInventario::IniciaGeracao() {
    b_AdicionaProduto->SetEnabled(false);
    b_ExcluiProduto->SetEnabled(false);
    nSeq_TabelaPreco = 0;
}

OpcoesInventario EditorInventario::Opcoes() {
    OpcoesInventario o{.geraBlocoH = CheckBox2->Checked(),
                       .dataBase = cxdDataBase->Date(),
                       .editaItens = chkRegistroH010->Checked(),
                       .inclusao = cxRadioGroup3->ItemIndex(),
                       .semInativos = chkItensInativos->Checked(),
                       .custo = cxRadioGroup2ValorUnitario->ItemIndex(),
                       .tabelaPreco = nSeq_TabelaPreco};
    if (desenho_.semContaNemSituacao) {
        o.semInativos = false;
        return o;
    }
    // The account goes by the classification of the chosen account, as text; an emptied box is none.
    if (!vconta_contabil.isNull() && !aparado(DBEdtConta->Text()).empty()) {
        const db::Variant conta =
            BuscaValorTabela("norda_fis.conta_contabil", "conta", "codigo_conta_contabil", "", vconta_contabil);
        if (!conta.isNull()) o.conta = conta.toString();
    }
    return o;
}

// ---------------------------------------------------------------------------------------------
// Price table and ledger account

void EditorInventario::cxRadioGroup2ValorUnitarioClick(ui::Object*) {
    const bool tabela = cxRadioGroup2ValorUnitario->ItemIndex() == 2;
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{L_TabelaPreco, Ed_TabelaPreco, Btn_TabelaPreco, L_DescricaoTabela})
        c->SetVisible(tabela);
    if (!tabela) L_DescricaoTabela->SetCaption("");
    Ed_TabelaPreco->SetText("0");
}

void EditorInventario::Btn_TabelaPrecoClick(ui::Object*) {
    const db::Variant numero = pesquisa().Open(kTabelasPreco, 1, 2, 3, frame::pgWordSearch, "");
    if (numero.isNull()) return;
    Ed_TabelaPreco->SetText(numero.toString());
    Ed_TabelaPrecoExit(Ed_TabelaPreco);
}

void EditorInventario::Ed_TabelaPrecoKeyDown(ui::Object* Sender, int& Key, ui::ShiftState) {
    if (Key == ui::vk::F3) Btn_TabelaPrecoClick(Sender);
}

void EditorInventario::Ed_TabelaPrecoExit(ui::Object*) {
    const std::string texto = aparado(Ed_TabelaPreco->Text());
    if (texto.empty() || texto == "0") {
        L_DescricaoTabela->SetCaption("<Nenhuma>");
        Ed_TabelaPreco->SetText("0");
        return;
    }
    // Only a whole number can be a table's number; any other text is a table that does not exist.
    db::Variant descricao, sequencial;
    if (texto.find_first_not_of("0123456789") == std::string::npos && texto.size() <= 10) {
        descricao = BuscaValorTabela("norda_ven.tabela_preco", "descricao", "numero_tabela", "cancelado = 0",
                                     db::Variant(texto));
        sequencial = BuscaValorTabela("norda_ven.tabela_preco", "sequencial_tabela_preco", "numero_tabela",
                                      "cancelado = 0", db::Variant(texto));
    }
    L_DescricaoTabela->SetCaption(descricao.isNull() ? std::string() : descricao.toString());
    nSeq_TabelaPreco = sequencial.isNull() ? 0 : sequencial.toDouble();
    if (descricao.isNull()) recusaTabelaPreco();
}

void EditorInventario::recusaTabelaPreco() {
    ui::dialogs().MessageDlg("Tabela de Preço não cadastrada ou está cancelada!", ui::MsgDlgType::Error, ui::mbOK);
    Ed_TabelaPreco->SetText("");
    if (Ed_TabelaPreco->CanFocus()) Ed_TabelaPreco->SetFocus();
    ui::Abort();
}

void EditorInventario::b_conta_contabilClick(ui::Object*) {
    // The lookup takes a text without parameters: the form's own company goes in as its number.
    std::string texto = kContas;
    const std::string marca = "CAST(:empresa AS integer)";
    for (auto i = texto.find(marca); i != std::string::npos; i = texto.find(marca))
        texto.replace(i, marca.size(), std::to_string(periodo_.empresa));
    const db::Variant conta = pesquisa().Open(texto, 1, 2, 3, frame::pgWordSearch, "");
    if (conta.isNull()) return;
    DBEdtConta->SetText(conta.toString());
    DBEdtContaExit(DBEdtConta);
}

void EditorInventario::DBEdtContaKeyDown(ui::Object* Sender, int& Key, ui::ShiftState) {
    if (Key == ui::vk::F3) b_conta_contabilClick(Sender);
}

void EditorInventario::DBEdtContaExit(ui::Object*) {
    const std::string texto = aparado(DBEdtConta->Text());
    if (texto.empty()) {
        // An emptied box is no account: the inventory lines then say so ("246").
        vconta_contabil = db::Variant();
        lblContaContabil->SetCaption("");
        return;
    }
    if (texto == "0") return;
    db::Query q("Data_Base");
    q.SQL.SetText("SELECT x.* FROM (" + std::string(kContas) + ") x WHERE x.\"Conta Contábil\" = :conta");
    q.ParamByName("empresa").AsInteger(periodo_.empresa);
    q.ParamByName("conta").AsString(texto);
    q.Open();
    if (q.IsEmpty()) {
        ui::dialogs().MessageDlg("Conta Contábil inexistente, inativa ou não pertence à empresa selecionada! Por "
                                 "favor, verifique!",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        DBEdtConta->SetText("");
        ui::Abort();
    }
    lblContaContabil->SetCaption(q.FieldByName("Descrição").AsString());
    vconta_contabil = q.FieldByName("codigo_conta_contabil").AsVariant();
}

// ---------------------------------------------------------------------------------------------
// The grid

void EditorInventario::Q_InventarioEFDAfterOpen(db::Query& q) {
    q.FieldByName("QTD").SetDisplayFormat(",0.000");
    q.FieldByName("VL_UNIT").SetDisplayFormat(",0.000000");
    q.FieldByName("VL_ITEM").SetDisplayFormat(",0.00");
}

void EditorInventario::Q_InventarioEFDAfterInsert(db::Query& q) {
    q.FieldByName("ID_INVENTARIO_EFD").AsFloat(ProximoSequencial("norda_fis.sq_inventario_efd"));
    q.FieldByName("EMPRESA").AsString(std::to_string(periodo_.empresa));
    q.FieldByName("DATA_INICIAL").AsDateTime(periodo_.dataInicial);
    q.FieldByName("DATA_FINAL").AsDateTime(periodo_.dataFinal);
    if (cxdDataBase->Date()) q.FieldByName("DATA_BASE").AsDateTime(*cxdDataBase->Date());
}

void EditorInventario::Q_InventarioEFDBeforeEdit(db::Query&) {
    if (LePermissoesUsuario().NO_Update) aviso(MsgSemPermissaoAlterar);
}

void EditorInventario::Q_InventarioEFDAfterPost(db::Query& q) {
    aplica(q);
}

void EditorInventario::Q_InventarioEFDAfterDelete(db::Query& q) {
    aplica(q);
}

void EditorInventario::b_AdicionaProdutoClick(ui::Object*) {
    if (LePermissoesUsuario().NO_Insert) aviso(MsgSemPermissaoIncluir);
    Q_InventarioEFD.Insert();
    if (cxGrid1DBTableView1 && cxGrid1DBTableView1->CanFocus()) cxGrid1DBTableView1->SetFocus();
}

void EditorInventario::b_ExcluiProdutoClick(ui::Object*) {
    if (LePermissoesUsuario().NO_Delete) aviso(MsgSemPermissaoExcluir);
    if (!Q_InventarioEFD.Active() || Q_InventarioEFD.IsEmpty()) return;
    if (ui::dialogs().MessageDlg("Deseja excluir registro?", ui::MsgDlgType::Confirmation, ui::mbYesNo) == ui::mrYes)
        Q_InventarioEFD.Delete();
}

// The menu's items do what the buttons do, and only while the buttons may.
void EditorInventario::Adiciona3Click(ui::Object* Sender) {
    if (b_AdicionaProduto->Visible() && b_AdicionaProduto->Enabled()) b_AdicionaProdutoClick(Sender);
}

void EditorInventario::Exclui3Click(ui::Object* Sender) {
    if ((desenho_.gradeLivre || b_ExcluiProduto->Visible()) && b_ExcluiProduto->Enabled()) b_ExcluiProdutoClick(Sender);
}

void EditorInventario::cxGrid1DBTableView1KeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift) {
    if (Key == ui::vk::Insert && Shift == 0 && Q_InventarioEFD.Active()) {
        Key = 0;
        b_AdicionaProdutoClick(Sender);
    } else if (Key == ui::vk::Delete && Shift == ui::ssCtrl) {
        Key = 0;
        b_ExcluiProdutoClick(Sender);
    }
}

void EditorInventario::escolheItem(const db::Variant& codigo) {
    if (Q_InventarioEFD.State() == db::DataSetState::Browse) Q_InventarioEFD.Edit();
    db::Query q("Data_Base");
    const std::string texto = codigo.isNull() ? std::string() : codigo.toString();
    if (desenho_.codigosPeM)
        q.SQL.SetText(texto.rfind('P', 0) == 0 ? kProdutoPeM : kMaterialPeM);
    else
        q.SQL.SetText("SELECT x.\"Descrição\", x.\"Unidade Medida\" FROM (" + std::string(kItens) +
                      ") x WHERE x.\"Código\" = :codigo");
    q.ParamByName("codigo").AsString(texto);
    q.Open();
    Q_InventarioEFD.FieldByName("COD_ITEM").AsVariant(codigo);
    Q_InventarioEFD.FieldByName("DESCRICAO").AsVariant(q.IsEmpty() ? db::Variant() : q.Fields(0).AsVariant());
    Q_InventarioEFD.FieldByName("UNID").AsVariant(q.IsEmpty() ? db::Variant() : q.Fields(1).AsVariant());
}

void EditorInventario::cxGrid1DBTableView1COD_ITEMPropertiesButtonClick(ui::Column&, int) {
    const db::Variant codigo =
        pesquisa().Open(desenho_.codigosPeM ? kItensPeM : kItens, 1, 2, 3, frame::pgWordSearch, "");
    if (codigo.isNull()) return;
    escolheItem(codigo);
}

void EditorInventario::cxGrid1DBTableView1COD_ITEMPropertiesValidate(ui::Column&, db::Variant& DisplayValue,
                                                                     std::string&, bool&) {
    escolheItem(DisplayValue);
}

void EditorInventario::totalDoItem(const char* campo, const db::Variant& valor) {
    if (Q_InventarioEFD.State() == db::DataSetState::Browse) Q_InventarioEFD.Edit();
    Q_InventarioEFD.FieldByName(campo).AsVariant(valor);
    const db::Variant qtd = Q_InventarioEFD.FieldByName("QTD").AsVariant();
    const db::Variant unit = Q_InventarioEFD.FieldByName("VL_UNIT").AsVariant();
    if (qtd.isNull() || unit.isNull()) return;
    const text::Decimal total = text::numberOf(db::ToFieldValue(qtd)) * text::numberOf(db::ToFieldValue(unit));
    Q_InventarioEFD.FieldByName("VL_ITEM").AsVariant(db::Variant(total));
}

void EditorInventario::cxGrid1DBTableView1QTDPropertiesValidate(ui::Column&, db::Variant& DisplayValue, std::string&,
                                                                bool&) {
    totalDoItem("QTD", DisplayValue);
}

void EditorInventario::cxGrid1DBTableView1VL_UNITPropertiesValidate(ui::Column&, db::Variant& DisplayValue,
                                                                    std::string&, bool&) {
    totalDoItem("VL_UNIT", DisplayValue);
}

} // namespace efd316
