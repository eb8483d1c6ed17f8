#include "categories/U_Categoria_Nota_Entrada.h"

#include "categories/U_Categoria_Nota_Entrada_Detalhe.h"
#include "frame/C_Form5.h"
#include "frame/U_RotinasBanco.h"
#include "platform/text/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace {

constexpr const char* kAtencao = "Atenção";

// The Yes/No texts of the grid and the flag each one shows.
constexpr std::pair<const char*, const char*> kTextosSimNao[] = {
    {"DESCRICAO_SERVICO", "SERVICOS"},
    {"DESCRICAO_LIVRO_FISCAL", "LIVRO_FISCAL"},
    {"DESCRICAO_CONTA_DEBITO", "CONTA_DEBITO"},
    {"DESCRICAO_FRETE", "FRETE"},
    {"DESCRICAO_ESTOQUE", "ESTOQUE"},
    {"DESCRICAO_OBRIGATORIO_ORDEM", "OBRIGATORIO_ORDEM_COMPRA"},
    {"DESCRICAO_OBRIGATORIO_TITULO", "OBRIGATORIO_TITULO_PAGAR"},
    {"DESCRICAO_DEVOLUCAO", "DEVOLUCAO"},
    {"DESC_IMPRIME_NOTA_DEVOLUCAO", "IMPRIME_NOTA_DEVOLUCAO"},
    {"DESC_EMPRESTIMO", "EMPRESTIMO"},
};

// Null on insert is stored as 0.
constexpr std::string_view kZeroAoIncluir[] = {"SERVICOS", "ESTOQUE",      "OBRIGATORIO_ORDEM_COMPRA",
                                               "FRETE",    "LIVRO_FISCAL", "CONTA_DEBITO"};
// Null on modify is stored as 0 (and TIPO_DEVOLUCAO as "V").
constexpr std::string_view kZeroAoAlterar[] = {"POSSUI_REGIME_ESPECIAL", "CODIGO_MOTIVO_DESONERACAO_ICMS",
                                               "PERMITIR_TRANSP_INTERESTADUAL", "OBTER_CONTA_DOC_REFERENCIADO",
                                               "NOTA_ENERGIA_ELETRICA"};

// A new row: these stay null, these start at 1, these start with a text or a number of their own;
// every other column is a flag starting at 0.
constexpr std::string_view kSemPadrao[] = {"DESCRICAO",
                                           "CODIGO_TIPO_MOVIMENTACAO",
                                           "CODIGO_CONTA_CONTABIL",
                                           "EMPENHO_FRETE",
                                           "OBJETO_CUSTO_FRETE",
                                           "CODIGO_OBJETO_CUSTO",
                                           "ID_MODELO_DOCUMENTO_EFD",
                                           "TIPO_MOVIMENTACAO_CANCELAMENTO",
                                           "SEQUENCIAL_ESPECIE_TITULO",
                                           "ID_LAYOUT_NOTA_FISCAL",
                                           "TIPO_OS_APLICACAO_DIRETA",
                                           "CODIGO_AJUSTE_DIF_ALIQUOTA",
                                           "TIPO_FRETE",
                                           "ID_MODALIDADE_TRANSPORTE",
                                           "DESC_MEIO_PAGAMENTO_SEFAZ",
                                           "PREVIDENCIA_CONTRIBUICAO",
                                           "REGIME_ESPECIAL",
                                           "OBSERVACAO_LIVRO_FISCAL"};
constexpr std::string_view kPadraoUm[] = {"REGISTRO_50",  "REGISTRO_51", "REGISTRO_53",
                                          "CONTABILIZAR", "ATIVA",       "PERMITIR_DIGITACAO_MANUAL"};
constexpr std::pair<std::string_view, const char*> kPadraoTexto[] = {{"ATUALIZA_ESTOQUE_ENTRADA", "N"},
                                                                     {"TIPO_REGISTRO_54", "I"},
                                                                     {"TIPO_REGISTRO_75", "I"},
                                                                     {"TIPO_REGISTRO_88", "I"},
                                                                     {"OPERACAO_CONTROLE_PATRIMONIAL", "A"},
                                                                     {"FORMA_PGTO_SEFAZ", "99"},
                                                                     {"TIPO_DEVOLUCAO", "V"}};

// The key of the account typed or chosen: the account written as it is stored (dots and all, as the
// lookup shows it) or else, for a plain number, the account of that number ("030101" is 30101).
db::Variant chaveDaConta(const std::string& conta) {
    db::Query exata("Data_Base");
    exata.SQL = R"(SELECT codigo_conta_contabil
  FROM norda_fis.conta_contabil
 WHERE trim(conta) = :conta
 ORDER BY codigo_conta_contabil)";
    exata.ParamByName("conta").AsString(conta);
    exata.Open();
    if (!exata.IsEmpty()) return exata.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant();

    double numero = 0;
    const auto [fim, erro] = std::from_chars(conta.data(), conta.data() + conta.size(), numero);
    if (erro != std::errc() || fim != conta.data() + conta.size()) return {};
    db::Query numerica("Data_Base");
    numerica.SQL = R"(SELECT codigo_conta_contabil
  FROM norda_fis.conta_contabil
 WHERE CASE WHEN trim(conta) ~ '^[0-9]+([.][0-9]+)?$' THEN trim(conta)::numeric END = :numero_conta_contabil
 ORDER BY codigo_conta_contabil)";
    numerica.ParamByName("numero_conta_contabil").AsFloat(numero);
    numerica.Open();
    return numerica.IsEmpty() ? db::Variant() : numerica.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant();
}

template <class C> bool contem(const C& lista, std::string_view coluna) {
    for (const auto& c : lista)
        if (c == coluna) return true;
    return false;
}

std::string sqlLista() {
    std::string s = "SELECT v.*";
    for (const auto& [texto, flag] : kTextosSimNao)
        s += ",\n       CASE WHEN v." + text::LowerCase(flag) + " = 1 THEN 'Sim' ELSE 'Não' END AS " + texto;
    s += R"(,
       cc.conta AS NUMERO_CONTA_CONTABIL,
       cc.descricao AS DESCRICAO_CONTA_CONTABIL,
       ef.descricao AS DESCRICAO_EMPENHO_FRETE,
       ocf.descricao AS DESCRICAO_OBJ_CUSTO_FRETE,
       oc.descricao AS DESCRICAO_OBJETO_CUSTO,
       md.codigo AS CODIGO_MODELO_DOCUMENTO,
       md.descricao AS DESCRICAO_MODELO_DOCUMENTO,
       et.descricao AS DESCRICAO_ESPECIE_TITULO,
       et.codigo_especie AS CODIGO_ESPECIE,
       ln.descricao AS DESC_LAYOUT_NOTA_FISCAL,
       (SELECT c.ressarcimento_st
          FROM norda_mat.categoria_nota_entrada c
         WHERE c.sequencial_categoria_entrada = v.sequencial_categoria_entrada) AS RESSARCIMENTO_ST,
       mt.codigo_modalidade_transporte AS CODIGO_MODALIDADE_TRANSPORTE,
       mt.descricao AS DESCRICAO_MODALIDADE_TRANSP
  FROM norda_mat.v_categoria_nota_entrada v
  LEFT JOIN norda_fis.conta_contabil cc ON cc.codigo_conta_contabil = v.codigo_conta_contabil
  LEFT JOIN norda_ger.empenho ef ON ef.codigo_empenho = v.empenho_frete
  LEFT JOIN norda_ger.objeto_custo ocf ON ocf.codigo_objeto_custo = v.objeto_custo_frete
  LEFT JOIN norda_ger.objeto_custo oc ON oc.codigo_objeto_custo = v.codigo_objeto_custo
  LEFT JOIN norda_fis.modelo_documento_efd md ON md.id_modelo_documento_efd = v.id_modelo_documento_efd
  LEFT JOIN norda_fin.especie_titulo et ON et.sequencial_especie_titulo = v.sequencial_especie_titulo
  LEFT JOIN norda_fis.layout_nota_fiscal ln ON ln.id_layout_nota_fiscal = v.id_layout_nota_fiscal
  LEFT JOIN norda_mat.modalidade_transporte mt ON mt.id_modalidade_transporte = v.id_modalidade_transporte
)";
    s += std::string(MarcadorOrderBy) + "\n ORDER BY v.sequencial_categoria_entrada";
    return s;
}

std::string valorGravado(std::string_view c, bool incluindo) {
    const std::string p = ":" + std::string(c);
    if (incluindo ? contem(kZeroAoIncluir, c) : contem(kZeroAoAlterar, c)) return "coalesce(" + p + ", 0)";
    if (!incluindo && c == "TIPO_DEVOLUCAO") return "coalesce(" + p + ", 'V')";
    return p;
}

std::string sqlInsere() {
    std::string colunas, valores;
    for (auto c : ColunasCategoriaNotaEntrada()) {
        colunas += (colunas.empty() ? "" : ", ") + text::LowerCase(c);
        valores += (valores.empty() ? "" : ", ") + valorGravado(c, true);
    }
    return "INSERT INTO norda_mat.categoria_nota_entrada (" + colunas + ")\nVALUES (" + valores + ")";
}

std::string sqlAltera() {
    std::string s;
    for (auto c : ColunasCategoriaNotaEntrada())
        s += (s.empty() ? "UPDATE norda_mat.categoria_nota_entrada SET " : ",\n       ") + text::LowerCase(c) + " = " +
             valorGravado(c, false);
    return s + "\n WHERE sequencial_categoria_entrada = :OLD_SEQUENCIAL_CATEGORIA_ENTRADA";
}

// The number of characters of a UTF-8 text.
size_t caracteres(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool vazio(const db::Field& f) {
    return f.IsNull() || text::Trim(f.AsString()).empty();
}

bool flagUm(const db::Field& f) {
    return !f.IsNull() && f.AsFloat() == 1;
}

// The message, then the focus to the control when it can take it, then the silent abort.
[[noreturn]] void recusa(const std::string& texto, ui::MsgDlgType tipo, ui::Control* foco = nullptr) {
    ui::dialogs().MessageDlg(texto, tipo, ui::mbOK);
    if (foco && foco->CanFocus()) foco->SetFocus();
    ui::Abort();
}

bool existe(const std::string& sql, const std::string& parametro, const db::Variant& valor) {
    db::Query q("Data_Base");
    q.SQL = sql;
    q.ParamByName(parametro).AsVariant(valor);
    q.Open();
    return !q.IsEmpty();
}

} // namespace

const std::vector<std::string_view>& ColunasCategoriaNotaEntrada() {
    static const std::vector<std::string_view> colunas = {"SEQUENCIAL_CATEGORIA_ENTRADA",
                                                          "DESCRICAO",
                                                          "SERVICOS",
                                                          "LIVRO_FISCAL",
                                                          "CONTA_DEBITO",
                                                          "FRETE",
                                                          "ESTOQUE",
                                                          "OBRIGATORIO_ORDEM_COMPRA",
                                                          "ATUALIZA_ESTOQUE_ENTRADA",
                                                          "OBRIGATORIO_TITULO_PAGAR",
                                                          "ISENTA_VALOR_CONTABIL",
                                                          "OBJETO_CUSTO_ITEM_NOTA_ENTRADA",
                                                          "DEVOLUCAO",
                                                          "VALIDAR_EMISSAO_ORDEM_COMPRA",
                                                          "CODIGO_TIPO_MOVIMENTACAO",
                                                          "IMPRIME_NOTA_DEVOLUCAO",
                                                          "CREDITA_IPI",
                                                          "CREDITA_ICMS",
                                                          "CONTABILIZAR",
                                                          "CODIGO_CONTA_CONTABIL",
                                                          "UTILIZA_QUANTIDADE_CAIXA",
                                                          "CALCULA_IRRF",
                                                          "CALCULA_CSLL",
                                                          "INFORMAR_EQUIPAMENTO_ITEM",
                                                          "EMPRESTIMO",
                                                          "EMPENHO_FRETE",
                                                          "OBJETO_CUSTO_FRETE",
                                                          "REGISTRO_50",
                                                          "REGISTRO_51",
                                                          "REGISTRO_53",
                                                          "REGISTRO_54",
                                                          "REGISTRO_55",
                                                          "REGISTRO_60M",
                                                          "REGISTRO_60A",
                                                          "REGISTRO_60I",
                                                          "REGISTRO_61",
                                                          "REGISTRO_70",
                                                          "REGISTRO_71",
                                                          "REGISTRO_74",
                                                          "REGISTRO_75",
                                                          "REGISTRO_76",
                                                          "REGISTRO_77",
                                                          "REGISTRO_88",
                                                          "REGISTRO_88ST",
                                                          "TIPO_REGISTRO_54",
                                                          "TIPO_REGISTRO_75",
                                                          "TIPO_REGISTRO_88",
                                                          "TIPO_REGISTRO_76",
                                                          "TIPO_REGISTRO_77",
                                                          "CONTROLE_PATRIMONIAL",
                                                          "OPERACAO_CONTROLE_PATRIMONIAL",
                                                          "NOTA_COMPLEMENTO",
                                                          "UTILIZA_INVOICE",
                                                          "UTILIZA_DESPESA_VIAGEM",
                                                          "ENTREGA_FUTURA",
                                                          "CODIGO_OBJETO_CUSTO",
                                                          "SOLICITAR_BOLETIM_OCORRENCIA",
                                                          "ID_MODELO_DOCUMENTO_EFD",
                                                          "SOLICITA_NUMERO_RECEPCAO",
                                                          "CREDITO_ICMS_ATIVO_PERMANENTE",
                                                          "VALIDA_COMISSAO",
                                                          "REGISTRO_88_GRF",
                                                          "IMPORTACAO",
                                                          "INCLUIR_ESC_PIS_COFINS",
                                                          "TIPO_MOVIMENTACAO_CANCELAMENTO",
                                                          "EXIGE_ORDEM_COMPRA_ANIMAIS",
                                                          "RELACIONAR_DOCUMENTOS",
                                                          "ATIVA",
                                                          "POSSUI_RECEPCAO_FISICA",
                                                          "SEQUENCIAL_ESPECIE_TITULO",
                                                          "PERMITE_RELACIONAR_ROMANEIO",
                                                          "VALIDA_CANHOTO_APROVACAO_PAGAR",
                                                          "CREDITO_CIAP",
                                                          "EXIGE_ORDEM_ABASTECIMENTO",
                                                          "PERMITIR_DIGITACAO_MANUAL",
                                                          "ID_LAYOUT_NOTA_FISCAL",
                                                          "POSSUI_RECEPCAO_MATERIAL",
                                                          "CREDITA_DIFERENCIAL_ALIQUOTA",
                                                          "BENEFICIAMENTO_EXTERNO",
                                                          "NOTA_COMPRA_GADO",
                                                          "UTILIZA_PERMISSAO_USUARIO",
                                                          "CONTRATO_DESPESA",
                                                          "EXIGE_OS_MNT_APLICACAO_DIRETA",
                                                          "TIPO_OS_APLICACAO_DIRETA",
                                                          "VALIDA_COMISSAO_COMPRA",
                                                          "INFORMAR_QTDE_AUX_MOV_ESTOQUE",
                                                          "CODIGO_AJUSTE_DIF_ALIQUOTA",
                                                          "VALIDA_FECHAMENTO_FRETE_COMPRA",
                                                          "PORTARIA_CAT108_2013",
                                                          "REALIZAR_APONTAMENTO_RET_REM",
                                                          "RESSARCIMENTO_ST",
                                                          "TIPO_FRETE",
                                                          "ID_MODALIDADE_TRANSPORTE",
                                                          "NFE_PRODUTOR_RURAL",
                                                          "FORMA_PGTO_SEFAZ",
                                                          "DESC_MEIO_PAGAMENTO_SEFAZ",
                                                          "PREVIDENCIA_CONTRIBUICAO",
                                                          "NOTA_TRANSFERENCIA_ICMS",
                                                          "NFE_ESTORNO",
                                                          "POSSUI_REGIME_ESPECIAL",
                                                          "REGIME_ESPECIAL",
                                                          "CODIGO_MOTIVO_DESONERACAO_ICMS",
                                                          "TIPO_DEVOLUCAO",
                                                          "PERMITIR_TRANSP_INTERESTADUAL",
                                                          "OBTER_CONTA_DOC_REFERENCIADO",
                                                          "NOTA_ENERGIA_ELETRICA",
                                                          "OBSERVACAO_LIVRO_FISCAL"};
    return colunas;
}

TF_Categoria_Nota_Entrada::TF_Categoria_Nota_Entrada(ui::Component* owner)
    : TF_EntryGrid2(owner, "F_Categoria_Nota_Entrada") {
    SetCaption("Categoria Nota Entrada");
    SetBounds(0, 0, 900, 520);
    SetBorderIcons(BorderIcons() | ui::biMaximize);

    Q_Categoria.Name = "Q_Categoria";
    Q_Categoria.SQL = sqlLista();
    Q_Categoria.CachedUpdates = true;
    Q_Categoria.UpdateObject = &Upd_Categoria;
    Upd_Categoria.InsertSQL = sqlInsere();
    Upd_Categoria.ModifySQL = sqlAltera();
    Upd_Categoria.DeleteSQL = "DELETE FROM norda_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = "
                              ":OLD_SEQUENCIAL_CATEGORIA_ENTRADA";

    DBGrid1 = new ui::DBGrid(this, "DBGrid1");
    DBGrid1->SetAlign(ui::Align::Client);
    DBGrid1->SetReadOnly(true);
    const std::tuple<const char*, const char*, int> colunas[] = {
        {"SEQUENCIAL_CATEGORIA_ENTRADA", "Código", 50},
        {"DESCRICAO", "Descrição", 250},
        {"DESCRICAO_SERVICO", "NF Serviços", 70},
        {"DESCRICAO_LIVRO_FISCAL", "Livro Fiscal", 70},
        {"DESCRICAO_CONTA_DEBITO", "Outras Trib.", 70},
        {"DESCRICAO_FRETE", "Transporte", 70},
        {"DESCRICAO_ESTOQUE", "NF Estoque", 70},
        {"DESCRICAO_OBRIGATORIO_ORDEM", "Ordem Compra", 80},
        {"DESCRICAO_OBRIGATORIO_TITULO", "Título", 50},
        {"DESCRICAO_DEVOLUCAO", "NF Devolução", 80},
        {"DESC_IMPRIME_NOTA_DEVOLUCAO", "Imprime NF Dev.", 90},
        {"DESC_EMPRESTIMO", "Empréstimo", 70},
    };
    for (const auto& [campo, titulo, largura] : colunas) {
        ui::Column* c = DBGrid1->CreateColumn(std::string("DBGrid1") + campo, campo, titulo, largura);
        if (std::string_view(campo) != "DESC_IMPRIME_NOTA_DEVOLUCAO") c->SetHeaderAlignment(ui::Alignment::Center);
    }
    DBGrid1->SetDataSource(&DSQ_Categoria);
    PopupMenu2 = new ui::PopupMenu(this, "PopupMenu2");

    Grid = DBGrid1;
    B_Print->SetEnabled(true);

    ui::on(Q_Categoria.AfterInsert, this, &TF_Categoria_Nota_Entrada::Q_CategoriaAfterInsert);
    ui::on(Q_Categoria.BeforePost, this, &TF_Categoria_Nota_Entrada::Q_CategoriaBeforePost);
    ui::on(B_Novo->OnClick, this, &TF_Categoria_Nota_Entrada::B_NovoClick);
    ui::on(DBGrid1->OnDblClick, this, &TF_Categoria_Nota_Entrada::DBGrid1DblClick);
    DBGrid1->OnTitleClick = [this](ui::GridView&, ui::Column* c) { OnCliqueTitulo(c); };
}

TF_Categoria_Nota_Entrada::~TF_Categoria_Nota_Entrada() = default;

TF_Categoria_Nota_Entrada_Detalhe& TF_Categoria_Nota_Entrada::editor() const {
    if (!F_Categoria_Nota_Entrada_Detalhe) throw std::logic_error("the category list has no editor yet");
    return *F_Categoria_Nota_Entrada_Detalhe;
}

void TF_Categoria_Nota_Entrada::FormCreate(ui::Object* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = &Q_Categoria;
    F_Categoria_Nota_Entrada_Detalhe = ui::CreateForm<TF_Categoria_Nota_Entrada_Detalhe>(this);
}

void TF_Categoria_Nota_Entrada::FormDestroy(ui::Object* Sender) {
    TF_EntryGrid2::FormDestroy(Sender);
    if (F_Categoria_Nota_Entrada_Detalhe) F_Categoria_Nota_Entrada_Detalhe->Free();
    F_Categoria_Nota_Entrada_Detalhe = nullptr;
}

void TF_Categoria_Nota_Entrada::B_NovoClick(ui::Object*) {
    editor().NovoRegistro(Q_Categoria);
}

void TF_Categoria_Nota_Entrada::B_AlteraClick(ui::Object* Sender) {
    TF_EntryGrid2::B_AlteraClick(Sender);
    editor().AlteraRegistro(Q_Categoria);
}

void TF_Categoria_Nota_Entrada::B_ExcluiClick(ui::Object* Sender) {
    TF_EntryGrid2::B_ExcluiClick(Sender);
    editor().ExcluiRegistro(Q_Categoria);
}

void TF_Categoria_Nota_Entrada::B_PrintClick(ui::Object* Sender) {
    Grid = DBGrid1;
    TF_EntryGrid2::B_PrintClick(Sender);
}

void TF_Categoria_Nota_Entrada::DBGrid1DblClick(ui::Object*) {
    B_Altera->Click();
}

void TF_Categoria_Nota_Entrada::Q_CategoriaAfterInsert(db::Query& DataSet) {
    DataSet.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA")
        .AsFloat(ProximoSequencial("Norda_Mat.SQ_CATEGORIA_NOTA_ENTRADA"));
    for (auto c : ColunasCategoriaNotaEntrada()) {
        if (c == "SEQUENCIAL_CATEGORIA_ENTRADA" || contem(kSemPadrao, c)) continue;
        db::Field& f = DataSet.FieldByName(std::string(c));
        if (contem(kPadraoUm, c)) {
            f.AsInteger(1);
        } else if (c == "CODIGO_MOTIVO_DESONERACAO_ICMS") {
            f.AsInteger(9);
        } else {
            const char* texto = nullptr;
            for (const auto& [coluna, padrao] : kPadraoTexto)
                if (coluna == c) texto = padrao;
            if (texto)
                f.AsString(texto);
            else
                f.AsInteger(0);
        }
    }
}

void TF_Categoria_Nota_Entrada::Q_CategoriaBeforePost(db::Query& q) {
    TF_Categoria_Nota_Entrada_Detalhe& d = editor();
    auto campo = [&q](const char* nome) -> db::Field& { return q.FieldByName(nome); };
    auto zera = [&campo](const char* nome) { campo(nome).AsInteger(0); };

    // 1. A reversal invoice is a return that asks for the police report.
    if (d.Marca("NFE_ESTORNO")->Checked() &&
        (!d.Marca("DEVOLUCAO")->Checked() || !d.Marca("SOLICITAR_BOLETIM_OCORRENCIA")->Checked()))
        recusa("ATENÇÃO! Para NFe de Estorno as opções \"Nota de Devolução\" e \"Solicitar Número de Boletim de "
               "Ocorrência\", devem estar marcadas!",
               ui::MsgDlgType::Warning);

    // 2. The grid shows the values as edited.
    for (const auto& [texto, flag] : kTextosSimNao)
        campo(texto).AsString(flagUm(campo(flag)) ? "Sim" : "Não");

    // 3.
    if (flagUm(campo("IMPRIME_NOTA_DEVOLUCAO")) && campo("ATUALIZA_ESTOQUE_ENTRADA").AsString() == "N" &&
        campo("TIPO_MOVIMENTACAO_CANCELAMENTO").IsNull()) {
        ui::dialogs().MessageBox("Atenção! Tipo de Movimentação Estorno (Saída) não informado.\r"
                                 "Esse tipo de movimentação será utilizado para gerar o estorno do estoque, caso "
                                 "alguma Nota de Entrada com essa categoria seja cancelada.\r"
                                 "Aba Geral",
                                 kAtencao, ui::MB_OK | ui::MB_ICONWARNING);
        ui::Abort();
    }

    // 4. "Outros" needs a description of its own; any other means none.
    db::Field& descricaoMeio = campo("DESC_MEIO_PAGAMENTO_SEFAZ");
    const std::string meio = text::Trim(campo("FORMA_PGTO_SEFAZ").AsString());
    if (meio.find_first_not_of("0123456789") == std::string::npos && !meio.empty() && std::stoll(meio) == 99) {
        const std::string descricao = descricaoMeio.AsString();
        if (descricaoMeio.IsNull() || descricao.empty())
            recusa("Atenção! Quando selecionado o Meio de Pagamento Sefaz igual a 99 - Outros, é necessário informar a "
                   "Descrição do Meio de Pagamento na aba NF-e! Por favor, verifique!",
                   ui::MsgDlgType::Warning);
        if (caracteres(descricao) < 2)
            recusa(
                "Atenção! A Descrição do Meio de Pagamento deverá ter no mínimo 2 posições e deverá ser diferente de "
                "\"OUTROS\"! Por favor, verifique!",
                ui::MsgDlgType::Warning);
        if (text::SameText(descricao, "OUTROS") || text::SameText(descricao, "OUTRAS"))
            recusa(
                "Atenção! A Descrição do Meio de Pagamento deverá ser diferente de \"OUTROS\"! Por favor, verifique!",
                ui::MsgDlgType::Warning);
    } else {
        descricaoMeio.Clear();
    }

    // 5. The typed account gives the account key; one no account has is refused rather than
    // emptied, so what the clerk typed is not lost.
    const std::string conta = text::Trim(campo("NUMERO_CONTA_CONTABIL").AsString());
    if (conta.empty()) {
        campo("CODIGO_CONTA_CONTABIL").Clear();
    } else {
        const db::Variant chave = chaveDaConta(conta);
        if (chave.isNull())
            recusa("Conta Contábil informada não existe, verifique se foi preenchida corretamente!",
                   ui::MsgDlgType::Error, d.edt_NUMERO_CONTA_CONTABIL);
        campo("CODIGO_CONTA_CONTABIL").AsVariant(chave);
    }

    // 6.
    if (!campo("CODIGO_OBJETO_CUSTO").IsNull() &&
        !existe("SELECT 1 FROM norda_ger.objeto_custo WHERE codigo_objeto_custo = :codigo", "codigo",
                campo("CODIGO_OBJETO_CUSTO").AsVariant()))
        recusa("Objeto de Custo da Categoria informado não existe, verifique se foi preenchido corretamente!",
               ui::MsgDlgType::Error);

    // 7. The unified chart: the freight commitment is a leaf account, its cost object one of the
    // account's apportionment.
    if (d.plano_contas_unificado == 1) {
        db::Field& empenho = campo("EMPENHO_FRETE");
        d.verifica_conta_contabil(empenho.IsNull() ? 0 : empenho.AsFloat());
        if (d.Q_ContaContabil.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat() >= 1 &&
            !existe(R"(SELECT 1
  FROM norda_ger.objeto_custo o
  JOIN norda_fis.conta_contabil_objeto_custo cco ON cco.codigo_objeto_custo = o.codigo_objeto_custo
 WHERE o.codigo_objeto_custo = :objeto
   AND o.ativo = 1
   AND cco.codigo_conta_contabil IN (SELECT numero FROM norda.clausula_in WHERE chave = 0))",
                    "objeto", campo("OBJETO_CUSTO_FRETE").AsVariant()))
            recusa("Objeto de Custo do Frete não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ",
                   ui::MsgDlgType::Error);
        if (d.Q_ContaContabil.FieldByName("POSSUI_CENTRO_CUSTO").AsFloat() == 0 &&
            !campo("OBJETO_CUSTO_FRETE").IsNull())
            campo("OBJETO_CUSTO_FRETE").Clear();
        if (!empenho.IsNull() && !existe(R"(SELECT 1
  FROM norda_ger.empenho e
 WHERE e.codigo_empenho = :empenho
   AND e.ativo = 1
   AND e.tipo_empenho_financeiro = 1
   AND EXISTS (SELECT 1 FROM norda_fis.conta_contabil c
                WHERE c.conta = e.codigo_empenho::text
                  AND norda_fis.pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0))",
                                         "empenho", empenho.AsVariant()))
            recusa("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro "
                   "de Plano de Contas! ",
                   ui::MsgDlgType::Error);
    }

    // 8. Only new categories are held to it.
    if (q.State() == db::DataSetState::Insert && flagUm(campo("LIVRO_FISCAL")) &&
        campo("CODIGO_MODELO_DOCUMENTO").IsNull())
        recusa("É necessário informar o Modelo do Documento na Guia EFD! ", ui::MsgDlgType::Error);

    // 9. Said before the focus moves: an abort without a word left the clerk guessing.
    const std::string especie = campo("CODIGO_ESPECIE").AsString();
    if (!especie.empty() && !existe("SELECT 1 FROM norda_fin.especie_titulo WHERE codigo_especie = :codigo", "codigo",
                                    db::Variant(especie)))
        recusa("Espécie Título Inválida ou não Cadastrada no Sistema!", ui::MsgDlgType::Warning, d.edtEspecieTitulo);

    // 10. One closing check at most, the first in this order winning.
    const std::pair<const char*, std::pair<const char*, const char*>> fechamentos[] = {
        {"VALIDA_COMISSAO_COMPRA", {"VALIDA_COMISSAO", "VALIDA_FECHAMENTO_FRETE_COMPRA"}},
        {"VALIDA_COMISSAO", {"VALIDA_COMISSAO_COMPRA", "VALIDA_FECHAMENTO_FRETE_COMPRA"}},
        {"VALIDA_FECHAMENTO_FRETE_COMPRA", {"VALIDA_COMISSAO_COMPRA", "VALIDA_COMISSAO"}},
    };
    for (const auto& [coluna, outras] : fechamentos) {
        if (!d.Marca(coluna)->Checked()) continue;
        zera(outras.first);
        zera(outras.second);
    }

    // 11.
    if (!d.Marca("SOLICITAR_BOLETIM_OCORRENCIA")->Checked()) zera("INFORMAR_QTDE_AUX_MOV_ESTOQUE");
    // 12.
    if (!campo("BENEFICIAMENTO_EXTERNO").IsNull() && campo("BENEFICIAMENTO_EXTERNO").AsFloat() == 0)
        zera("REALIZAR_APONTAMENTO_RET_REM");

    // 13.
    if (flagUm(campo("POSSUI_REGIME_ESPECIAL"))) {
        const bool semRegime = vazio(campo("REGIME_ESPECIAL"));
        if (semRegime || vazio(campo("CODIGO_MOTIVO_DESONERACAO_ICMS"))) {
            ui::dialogs().MessageDlg(semRegime ? "É necessário informar o Regime Especial! "
                                               : "É necessário informar o Motivo do Regime Especial! ",
                                     ui::MsgDlgType::Error, ui::mbOK);
            d.PageControl1->SetActivePage(d.TabOpcoes);
            d.PageControlOpcoes->SetActivePage(d.TabOutras);
            ui::Control* foco = semRegime ? static_cast<ui::Control*>(d.edt_REGIME_ESPECIAL)
                                          : static_cast<ui::Control*>(d.cmb_CODIGO_MOTIVO_DESONERACAO_ICMS);
            if (foco->CanFocus()) foco->SetFocus();
            ui::Abort();
        }
    }
}
