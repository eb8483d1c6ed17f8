#include "declarations/gia/U_ExportacaoNovaGIA.h"

#include "declarations/common/Registro.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/text/Latin1Xml.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

TF_ExportacaoNovaGIA* F_ExportacaoNovaGIA = nullptr;

namespace {

using declaracoes::Campo;
using declaracoes::Registro;
using text::FixedFormat;

const FixedFormat kValor = FixedFormat::giaAmount();
// The amounts of the record-type text have no room for a sign: a negative one stops the run
// naming its field and record.
const FixedFormat kValorSemSinal = FixedFormat::cents(15, 12);
const FixedFormat kContagem = FixedFormat::count();

Campo texto(const char* nome, int largura) {
    return {nome, FixedFormat::text(largura)};
}
Campo valor(const char* nome) {
    return {nome, kValor};
}
Campo montante(const char* nome) {
    return {nome, kValorSemSinal};
}

std::string contagem(int n) {
    return kContagem.format(text::Decimal::fromInt(n));
}

// ---- the record-type text -------------------------------------------------------------------

const Registro R01{"01",
                   {texto("CR_REGISTRO_MESTRE", 2),
                    texto("TIPODOCTO", 2),
                    {"DATAGERACAO", FixedFormat::date()},
                    {"HORAGERACAO", FixedFormat::zeroLeft(6)},
                    {"VERSAOFRONTEND", FixedFormat::number(4)},
                    {"VERSAOPREF", FixedFormat::number(4)},
                    texto("Q05", 4)}};

// Fields 1 to 17; the four counts follow.
const Registro R05{"05",
                   {texto("CR_CABECALHO", 2),
                    {"IE", FixedFormat::zeroLeft(12)},
                    {"CGC", FixedFormat::variable()},
                    texto("CNAE", 7),
                    texto("REGTRIB", 2),
                    {"REFGIA", FixedFormat::yearMonth()},
                    texto("REFINICIAL", 6),
                    texto("TIPO", 2),
                    texto("MOVIMENTO", 1),
                    texto("TRANSMITIDA", 1),
                    montante("SALDOCREDPERIODOANT"),
                    montante("SALDOCREDPERIODOANTST"),
                    {"ORIGEMSOFTWARE", FixedFormat::variable()},
                    texto("ORIGEMPREDIG", 1),
                    montante("ICMSFIXPER"),
                    texto("CHAVEINTERNA", 32),
                    texto("CONSTANTE", 4)}};

// Fields 1 to 11; the count of 14 lines follows.
const Registro R10{"10",
                   {texto("CR_CFOP", 2),
                    {"CODIGO_NATUREZA_OPERACAO", FixedFormat::zeroRight(6)},
                    montante("VALOR_CONTABIL"),
                    montante("BASE_CALCULO"),
                    montante("IMPOSTO"),
                    montante("ISENTA"),
                    montante("OUTRAS"),
                    montante("IMPOSTO_RETIDO_ST"),
                    montante("IMP_RET_SUBSTITUTO_ST"),
                    montante("IMP_RET_SUBSTITUIDO"),
                    montante("OUTROS_IMPOSTOS")}};

// Fields 1 to 11; the flag and the count of 18 lines follow.
const Registro R14{"14",
                   {texto("CR_DETALHES_INTERESTADUAIS", 2),
                    {"UF", FixedFormat::zeroLeft(2)},
                    montante("VALOR_CONTABIL_1"),
                    montante("BASE_CALCULO_1"),
                    montante("VALOR_CONTABIL_2"),
                    montante("BASE_CALCULO_2"),
                    montante("IMPOSTOS"),
                    montante("OUTRAS"),
                    montante("ICMS_COBRADO_ST"),
                    montante("PETROLEO_ENERGIA"),
                    montante("OUTROS_PRODUTOS")}};

const Registro R18{"18",
                   {texto("CR_ZFM_ALC", 2),
                    {"NF", FixedFormat::number(9)},
                    {"DATA", FixedFormat::date()},
                    montante("VALOR"),
                    {"CNPJ_DEST", FixedFormat::variable()},
                    {"MUNICIPIO_DEST", FixedFormat::number(5)}}};

const Registro R20{"20",
                   {texto("CR_OCORRENCIAS", 2),
                    texto("CODIGO_SUBITEM", 5),
                    montante("VALOR"),
                    texto("PROPRIA_OU_ST", 1),
                    texto("FLEGAL", 100),
                    texto("OCORRENCIA", 300)}};

// The reimbursement lines under a 20 line: 25 the sender's registration, 28 the authorisation code,
// each in 12, and the value; 26 and 27 the registration as a number and the note.
const Registro R25{"25", {texto("TIPO_TABELA", 2), {"IE", FixedFormat::zeroLeft(12)}, montante("VALOR")}};
const Registro R26{"26",
                   {texto("TIPO_TABELA", 2),
                    {"IE", FixedFormat::variable()},
                    {"NOTA_FISCAL", FixedFormat::number(6)},
                    montante("VALOR")}};
const Registro R28{"28", {texto("TIPO_TABELA", 2), texto("CODIGO_AUTORIZACAO", 12), montante("VALOR")}};

const Registro R30{
    "30", {texto("CR_DIPAM_B", 2), texto("COD_DIP", 2), {"MUNICIPIO", FixedFormat::zeroLeft(5)}, montante("VALOR")}};

const Registro R31{"31", {texto("CR", 2), {"RE", FixedFormat::zeroLeft(15)}}};

// The codes whose 20 line is followed by its reimbursement lines.
bool temRessarcimento(const std::string& codigo) {
    for (const char* c : {"00218", "00219", "00704", "00705", "00706", "00707", "00729", "00730", "00220", "00221",
                          "00740", "00741", "00223", "00744", "00745"})
        if (codigo == c) return true;
    return false;
}

// ---- the MS lines -----------------------------------------------------------------------------

const Registro RCabecalhoMS{"00",
                            {{"CONTRIB_INSCESTAD", FixedFormat::zeroLeft(9)},
                             texto("GIA_ANOREF", 4),
                             texto("GIA_MESIREF", 2),
                             texto("GIA_MESFREF", 2),
                             texto("TIPOGIA_CODIGO", 1)}};
const Registro RMS00{"00",
                     {texto("GIA_TIPONUMERO", 2), texto("GIA_TIPOGIASUBSTITUTA", 1), texto("GIA_ANOSUBSTITUIDA", 4),
                      texto("GIA_MESISUBSTITUIDA", 2), texto("GIA_MESFSUBSTITUIDA", 2),
                      texto("GIA_TIPOGIASUBSTITUIDA", 1), texto("GIA_FORMAENTRSUBSTITUIDA", 1),
                      texto("GIA_ANOMUDANCA", 4), texto("GIA_MESMUDANCA", 2), texto("JUSTIF_CODIGO", 1)}};
const Registro RMS01{"01",
                     {texto("GIA_TIPONUMERO", 2),
                      {"CFOP_CODIGO", FixedFormat::zeroLeft(4)},
                      {"CARGATRIBLIQUIDA", FixedFormat::number(5)},
                      texto("UF_SIGLA", 2),
                      valor("VALORCONTABIL"),
                      valor("BASECALCINTEGRAL"),
                      valor("IMPOSTO"),
                      valor("ISENTANAOTRIBUTADA"),
                      valor("OUTRAS"),
                      valor("BASECALCSUBSTTRIB"),
                      valor("IMPOSTORETIDOSUBSTTRIB")}};
const Registro RMS02{
    "02",
    {texto("GIA_TIPONUMERO", 2), valor("SAIDPRESTDEBIMPOSTO"), valor("OUTROSDEB"), valor("ESTORNOCREDSAIDBCECP"),
     valor("ESTORNOCRED"), valor("TOTALDEB"), valor("ENTRAQUISCREDIMPOSTO"), valor("SALDOCREDOREXANTERIOR"),
     valor("OUTROSCRED"), valor("ESTORNODEB"), valor("TOTALCRED"), valor("SALDODEVEDOR"), valor("SALDOCREDOR"),
     valor("DEDUCOES"), valor("IMPOSTORECOLHER"), valor("SALDOCREDORTRANSPORTAR"), valor("SALDOCREDORTRANSFERIR")}};
const Registro RMS03{"03",
                     {texto("GIA_TIPONUMERO", 2), valor("BASECALCSUBSTRIB"), valor("ICMSSUBSTRIB"),
                      valor("SALDOCREDORANTERIOR"), valor("DEVOLUCOES"), valor("IMPOSTORECOLHER"),
                      valor("SALDOCREDORTRANSPORTAR"), valor("OUTROSCRED"), valor("BASECALCSTTRANSP"),
                      valor("IMPOSTODEVIDOTRANSP")}};
const Registro RMS04{"04",
                     {texto("GIA_TIPONUMERO", 2),
                      {"ALIQUOTAX", FixedFormat::number(5)},
                      {"ALIQUOTAY", FixedFormat::number(5)},
                      valor("BASECALCULOX"),
                      valor("BASECALCULOY"),
                      valor("ICMSAPURADOX"),
                      valor("ICMSAPURADOY")}};
const Registro RMS51{"51", {texto("GIA_TIPONUMERO", 2), {"CREDITO_CODIGO", FixedFormat::zeroLeft(2)}, valor("VALOR")}};

// The code before " - " of a list's chosen text.
std::string codigo(const ui::ComboBox& combo) {
    const std::string t = combo.Text();
    return t.empty() ? std::string() : t.substr(0, 1);
}

std::string doisDigitos(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

text::DateTime relogioDaEstacao() {
    const auto agora = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(agora);
    std::tm local{};
    localtime_r(&t, &local);
    return text::makeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec);
}

// The key rule of the year and month boxes: a full box takes no further digit unless its text is
// selected; Enter and Backspace always pass.
void limita(TSpinEditNumero& edit, int limite, char32_t& Key) {
    if (static_cast<int>(edit.Text().size()) >= limite && Key != 13 && Key != 8 && !edit.hasSelectedText()) Key = U' ';
}

} // namespace

TF_ExportacaoNovaGIA::TF_ExportacaoNovaGIA(ui::Component* owner, std::string_view name)
    : TF_ExportacaoNovaGIA(owner, name, gia::FontesNovaGIA()) {}

TF_ExportacaoNovaGIA::TF_ExportacaoNovaGIA(ui::Component* owner, std::string_view name, const gia::FontesGIA& fontes)
    : TF_Print_Form5(owner, name), fontes_(fontes) {
    monta();
}

void TF_ExportacaoNovaGIA::monta() {
    SetCaption("Gera arquivo GIA");
    SetWidth(520);
    RelogioLocal = relogioDaEstacao;

    B_Visualiza->Hide();
    B_Imprime->SetCaption("&Gerar Arquivo");
    B_Imprime->SetHint("Gerar o arquivo GIA");
    ToolBar1->SetButtonWidth(96);
    B_Imprime->OnClick = [this](ui::Object* s) { B_VisualizaClick(s); };

    auto combo = [](QWidget* pai, const char* nome, int left, int top, int width, std::vector<std::string> itens) {
        auto* c = new ui::ComboBox(pai, nome);
        c->SetStyle(ui::ComboStyle::DropDownList);
        c->SetItems(itens);
        c->SetItemIndex(0);
        c->SetBounds(left, top, width, 21);
        return c;
    };
    auto numero = [](QWidget* pai, const char* nome, int decimais, int left, int top) {
        auto* n = new ui::NumEdit(pai, nome);
        n->SetDecimals(decimais);
        n->SetBounds(left, top, 100, 21);
        return n;
    };
    auto spin = [](QWidget* pai, const char* nome, int digitos, int min, int max, int left, int top) {
        auto* s = new TSpinEditNumero(pai, nome, digitos, min, max);
        s->SetBounds(left, top, digitos == 2 ? 44 : 60, 21);
        return s;
    };

    Panel7 = new ui::Panel(this, "Panel7");
    // Top-aligned panels stack in the order of their tops.
    Panel7->SetBounds(0, 100, 520, 72);
    Panel7->SetAlign(ui::Align::Top);
    ui::NewLabel(Panel7, "Label_Identificacao", "Identificação", 8, 4);
    Label_tipo = ui::NewLabel(Panel7, "Label_tipo", "Tipo", 8, 24);
    ComboBox_tipo = combo(Panel7, "ComboBox_tipo", 90, 20, 200, {"1 - Normal", "2 - Substitutiva"});
    Panel6 = new ui::Panel(Panel7, "Panel6");
    Panel6->SetAlign(ui::Align::Bottom);
    Panel6->SetHeight(28);
    Panel6->SetBevelOuter(ui::BevelCut::None);
    Label_Motivo = ui::NewLabel(Panel6, "Label_Motivo", "Motivo", 8, 7);
    ComboBox_Motivo = combo(Panel6, "ComboBox_Motivo", 90, 3, 260,
                            {"1 - Normal", "2 - Baixa", "3 - Paralisação temporária", "4 - Reativação",
                             "5 - Mudança de Domicílio Fiscal", "6 - Revisão de Estimativa"});

    Panel1 = new ui::Panel(this, "Panel1");
    Panel1->SetBounds(0, 200, 520, 176);
    Panel1->SetAlign(ui::Align::Top);
    ui::NewLabel(Panel1, "Label_OutrasInformacoes", "Outras Informações", 8, 4);
    ui::NewLabel(Panel1, "Label_Periodicidade", "Periodicidade", 8, 26);
    ComboBox_Periodicidade =
        combo(Panel1, "ComboBox_Periodicidade", 150, 22, 150, {"1 - Mensal", "2 - Anual", "3 - Semestral"});
    ui::NewLabel(Panel1, "Label_CaixaInicio", "Caixa Início", 8, 52);
    CurrencyEdit_CaixaInicio = numero(Panel1, "CurrencyEdit_CaixaInicio", 2, 150, 48);
    ui::NewLabel(Panel1, "Label_CaixaFinal", "Caixa Final", 276, 52);
    CurrencyEdit_CaixaFinal = numero(Panel1, "CurrencyEdit_CaixaFinal", 2, 404, 48);
    ui::NewLabel(Panel1, "Label_FuncionariosInicio", "No. Funcionários Início", 8, 78);
    CurrencyEdit_FuncionariosInicio = numero(Panel1, "CurrencyEdit_FuncionariosInicio", 0, 150, 74);
    ui::NewLabel(Panel1, "Label_FuncionariosFinal", "No. Funcionários Final", 276, 78);
    CurrencyEdit_FuncionariosFinal = numero(Panel1, "CurrencyEdit_FuncionariosFinal", 0, 404, 74);
    ui::NewLabel(Panel1, "Label_TipoContabilista", "Tipo Contabilista", 8, 104);
    ComboBox_TipoContabilista = combo(Panel1, "ComboBox_TipoContabilista", 150, 100, 200,
                                      {"1 - para Contabilista", "2 - Escritório", "3 - Individual"});
    GroupBox_MovimentacaoPeriodo = new ui::GroupBox(Panel1, "GroupBox_MovimentacaoPeriodo", "Movimentação Período");
    GroupBox_MovimentacaoPeriodo->SetBounds(8, 128, 240, 42);
    RadioButton1 = new ui::RadioButton(GroupBox_MovimentacaoPeriodo, "RadioButton1", "Sim");
    RadioButton1->SetBounds(12, 18, 60, 17);
    RadioButton2 = new ui::RadioButton(GroupBox_MovimentacaoPeriodo, "RadioButton2", "Não");
    RadioButton2->SetBounds(90, 18, 60, 17);
    RadioButton1->SetChecked(true);
    GroupBox_MovimentacaoExercicio =
        new ui::GroupBox(Panel1, "GroupBox_MovimentacaoExercicio", "Movimentação Exercício");
    GroupBox_MovimentacaoExercicio->SetBounds(262, 128, 240, 42);
    RadioButton3 = new ui::RadioButton(GroupBox_MovimentacaoExercicio, "RadioButton3", "Sim");
    RadioButton3->SetBounds(12, 18, 60, 17);
    RadioButton4 = new ui::RadioButton(GroupBox_MovimentacaoExercicio, "RadioButton4", "Não");
    RadioButton4->SetBounds(90, 18, 60, 17);
    RadioButton3->SetChecked(true);

    Panel4 = new ui::Panel(this, "Panel4");
    Panel4->SetBounds(0, 400, 520, 180);
    Panel4->SetAlign(ui::Align::Top);
    ui::NewLabel(Panel4, "Label_Retificadora", "Retificadora", 8, 4);
    ui::NewLabel(Panel4, "Label_Tipo_GIA_Substituta", "Tipo GIA Substituta", 8, 26);
    CB_Tipo_GIA_Substituta = combo(Panel4, "CB_Tipo_GIA_Substituta", 150, 22, 150, {"1 - Normal"});
    ui::NewLabel(Panel4, "Label_Tipo_GIA_Substituida", "Tipo GIA Substituida", 8, 52);
    CB_Tipo_GIA_Substituida =
        combo(Panel4, "CB_Tipo_GIA_Substituida", 150, 48, 150, {"1 - Normal", "3 - Retificadora"});
    ui::NewLabel(Panel4, "Label_Forma_Entr_Subst", "Forma Entr. Substituida", 8, 78);
    CB_Forma_Entr_Subst = combo(Panel4, "CB_Forma_Entr_Subst", 150, 74, 150, {"1 - Mensal", "2 - Anual"});
    ui::NewLabel(Panel4, "Label_Justif_Codigo", "Justif. Código", 8, 104);
    CB_Justif_Codigo = combo(Panel4, "CB_Justif_Codigo", 150, 100, 350,
                             {"1 - Reativação de Atividade de Contribuínte",
                              "2 - Início de Atividade após Início do Período", "3 - Mudança na Forma de Entrega"});
    GroupBox_Substituida = new ui::GroupBox(Panel4, "GroupBox_Substituida", "Substituida");
    GroupBox_Substituida->SetBounds(8, 126, 300, 48);
    ui::NewLabel(GroupBox_Substituida, "Label_MesISubstituida", "Mês Inicial", 8, 19);
    cxSEMesISubstituida = spin(GroupBox_Substituida, "cxSEMesISubstituida", 2, 1, 12, 64, 15);
    ui::NewLabel(GroupBox_Substituida, "Label_MesFSubstituida", "Mês Final", 114, 19);
    cxSEMesFSubstituida = spin(GroupBox_Substituida, "cxSEMesFSubstituida", 2, 1, 12, 166, 15);
    ui::NewLabel(GroupBox_Substituida, "Label_AnoSubstituida", "Ano", 216, 19);
    edtAnoSubstituida = spin(GroupBox_Substituida, "edtAnoSubstituida", 4, 0, 9999, 236, 15);
    GroupBox_Mudanca = new ui::GroupBox(Panel4, "GroupBox_Mudanca", "Mudança");
    GroupBox_Mudanca->SetBounds(316, 126, 196, 48);
    ui::NewLabel(GroupBox_Mudanca, "Label_MesMudanca", "Mês", 8, 19);
    cxSEMesMudanca = spin(GroupBox_Mudanca, "cxSEMesMudanca", 2, 1, 12, 34, 15);
    ui::NewLabel(GroupBox_Mudanca, "Label_AnoMudanca", "Ano", 88, 19);
    cxSEAnoMudanca = spin(GroupBox_Mudanca, "cxSEAnoMudanca", 4, 0, 9999, 112, 15);
    for (auto* m : {cxSEMesISubstituida, cxSEMesFSubstituida, cxSEMesMudanca})
        m->SetValue(1);
    Panel4->Hide();

    SetHeight(Panel_ToolBar->Height() + Panel7->Height() + Panel1->Height() + Panel4->Height());

    ComboBox_tipo->OnChange = [this](ui::Object* s) { ComboBox_tipoChange(s); };
    edtAnoSubstituida->OnExit = [this](ui::Object* s) { edtAnoSubstituidaExit(s); };
    cxSEAnoMudanca->OnExit = [this](ui::Object* s) { cxSEAnoMudancaExit(s); };
    edtAnoSubstituida->OnKeyPress = [this](ui::Object* s, char32_t& k) { edtAnoSubstituidaKeyPress(s, k); };
    cxSEAnoMudanca->OnKeyPress = [this](ui::Object* s, char32_t& k) { cxSEAnoMudancaKeyPress(s, k); };
    cxSEMesISubstituida->OnKeyPress = [this](ui::Object* s, char32_t& k) { cxSEMesISubstituidaKeyPress(s, k); };
    cxSEMesFSubstituida->OnKeyPress = [this](ui::Object* s, char32_t& k) { cxSEMesFSubstituidaKeyPress(s, k); };
    cxSEMesMudanca->OnKeyPress = [this](ui::Object* s, char32_t& k) { cxSEMesMudancaKeyPress(s, k); };
    for (auto* m : {cxSEMesISubstituida, cxSEMesFSubstituida, cxSEMesMudanca})
        m->OnValidate = [this](ui::Object* s, bool& e) { cxSEMesFSubstituidaPropertiesValidate(s, e); };

    struct Fonte {
        db::Query& query;
        const std::string& sql;
        const char* nome;
    };
    for (const Fonte& f : std::initializer_list<Fonte>{
             {Q_Empresa, fontes_.Empresa, "Q_Empresa"},
             {Q_RegistroMestre, fontes_.RegistroMestre, "Q_RegistroMestre"},
             {Q_CabecalhoDocumentoFiscal, fontes_.CabecalhoDocumentoFiscal, "Q_CabecalhoDocumentoFiscal"},
             {Q_CFOP, fontes_.CFOP, "Q_CFOP"},
             {Q_DetalhesInterestaduais, fontes_.DetalhesInterestaduais, "Q_DetalhesInterestaduais"},
             {Q_CR18, fontes_.CR18, "Q_CR18"},
             {Q_Ocorrencias, fontes_.Ocorrencias, "Q_Ocorrencias"},
             {Q_Ressarcimento, fontes_.Ressarcimento, "Q_Ressarcimento"},
             {Q_DipamB, fontes_.DipamB, "Q_DipamB"},
             {Q_CR31, fontes_.CR31, "Q_CR31"},
             {Q_CabecalhoGia, fontes_.CabecalhoGia, "Q_CabecalhoGia"},
             {Q_Operacoes, fontes_.Operacoes, "Q_Operacoes"},
             {Q_ApuracaoICMS, fontes_.ApuracaoICMS, "Q_ApuracaoICMS"},
             {Q_ApuracaoIcmsST, fontes_.ApuracaoIcmsST, "Q_ApuracaoIcmsST"},
             {Q_DiferencialAliquota, fontes_.DiferencialAliquota, "Q_DiferencialAliquota"},
             {Q_ApuracaoOutrosCreditos, fontes_.ApuracaoOutrosCreditos, "Q_ApuracaoOutrosCreditos"},
             {Q_ApuracaoDeducoes, fontes_.ApuracaoDeducoes, "Q_ApuracaoDeducoes"},
             {Q_GERAL, fontes_.GERAL, "Q_GERAL"},
             {Q_ESTOQUE, fontes_.ESTOQUE, "Q_ESTOQUE"},
             {Q_APURACAO, fontes_.APURACAO, "Q_APURACAO"},
             {Q_ENTRADASSAIDAS, fontes_.ENTRADASSAIDAS, "Q_ENTRADASSAIDAS"},
             {Q_AnexoI, fontes_.AnexoI, "Q_AnexoI"},
             {Q_ANEXOIII_ENTRADA, fontes_.ANEXOIII_ENTRADA, "Q_ANEXOIII_ENTRADA"},
             {Q_ANEXOIII_SAIDA, fontes_.ANEXOIII_SAIDA, "Q_ANEXOIII_SAIDA"},
             {Q_ANEXOVI, fontes_.ANEXOVI, "Q_ANEXOVI"},
         }) {
        f.query.Name = f.nome;
        f.query.SQL.SetText(f.sql);
    }
}

text::DateTime TF_ExportacaoNovaGIA::agora() const {
    return RelogioLocal ? RelogioLocal() : relogioDaEstacao();
}

std::vector<std::pair<std::string, db::Variant>> TF_ExportacaoNovaGIA::Parametros() const {
    return {{"CODIGO_EMPRESA", db::Variant(v_empresa)},
            {"DATA_INICIAL", db::Variant(v_data_inicial)},
            {"DATA_FINAL", db::Variant(v_data_final)}};
}

TF_ExportacaoNovaGIA::Valores TF_ExportacaoNovaGIA::parametrosMS() const {
    return {{"TipoGia_Codigo", db::Variant(codigo(*ComboBox_tipo))},
            {"Gia_FormaEntrSubstituida", db::Variant(codigo(*CB_Forma_Entr_Subst))},
            {"Gia_TipoGiaSubstituta", db::Variant(codigo(*CB_Tipo_GIA_Substituta))},
            {"Gia_TipoGiaSubstituida", db::Variant(codigo(*CB_Tipo_GIA_Substituida))},
            {"Justif_Codigo", db::Variant(codigo(*CB_Justif_Codigo))},
            {"Gia_AnoSubstituida", db::Variant(edtAnoSubstituida->Text())},
            {"Gia_MesISubstituida", db::Variant(doisDigitos(cxSEMesISubstituida->Value()))},
            {"Gia_MesFSubstituida", db::Variant(doisDigitos(cxSEMesFSubstituida->Value()))},
            {"Gia_AnoMudanca", db::Variant(cxSEAnoMudanca->Text())},
            {"Gia_MesMudanca", db::Variant(doisDigitos(cxSEMesMudanca->Value()))}};
}

void TF_ExportacaoNovaGIA::abre(db::Query& query, const Valores& extras) {
    query.Close();
    auto liga = [&](const Valores& valores) {
        for (const auto& [nome, v] : valores) {
            db::Param* p = query.GetParams().FindParam(nome);
            if (!p) continue;
            if (const auto* d = v.get<text::DateTime>())
                p->AsDate(*d);
            else
                p->AsVariant(v);
        }
    };
    liga(Parametros());
    liga(extras);
    query.Open();
}

std::string TF_ExportacaoNovaGIA::uf() {
    if (!Q_Empresa.Active() || Q_Empresa.Eof()) return {};
    std::string u = Q_Empresa.FieldByName("UF").AsString();
    while (!u.empty() && u.back() == ' ')
        u.pop_back();
    return u;
}

void TF_ExportacaoNovaGIA::FormShow(ui::Object* Sender) {
    TF_Print_Form5::FormShow(Sender);
    AlturaBase = Height() - Panel4->Height();
    const text::DateParts hoje = text::splitDateTime(agora());
    edtAnoSubstituida->SetValue(hoje.year);
    cxSEAnoMudanca->SetValue(hoje.year);
    for (auto* m : {cxSEMesISubstituida, cxSEMesFSubstituida, cxSEMesMudanca})
        m->SetValue(hoje.month);
    for (auto* c : {CB_Tipo_GIA_Substituta, CB_Tipo_GIA_Substituida, CB_Forma_Entr_Subst, CB_Justif_Codigo})
        c->SetItemIndex(0);

    abre(Q_Empresa);
    const std::string estado = uf();
    if (estado != "MS" && estado != "MT") {
        Panel1->Hide();
        Panel7->Hide();
        SetHeight(AlturaBase - Panel1->Height() - Panel7->Height());
        return;
    }
    Panel1->Show();
    SetHeight(AlturaBase);
    for (auto* c : {ComboBox_tipo, ComboBox_Motivo, ComboBox_Periodicidade, ComboBox_TipoContabilista,
                    CB_Tipo_GIA_Substituta, CB_Tipo_GIA_Substituida, CB_Forma_Entr_Subst, CB_Justif_Codigo})
        c->SetItemIndex(0);
    if (estado == "MS") {
        ComboBox_tipo->SetItems({"1 - Normal", "3 - Retificadora"});
        ComboBox_tipo->SetItemIndex(0);
        Panel6->Hide();
        Panel1->Hide();
        SetHeight(AlturaBase - Panel1->Height());
    }
}

void TF_ExportacaoNovaGIA::ComboBox_tipoChange(ui::Object*) {
    const int semOutras = Panel1->Visible() ? 0 : Panel1->Height();
    if (codigo(*ComboBox_tipo) == "3") {
        Panel4->Show();
        SetHeight(AlturaBase + Panel4->Height() - semOutras);
    } else {
        Panel4->Hide();
        SetHeight(AlturaBase - semOutras);
    }
}

void TF_ExportacaoNovaGIA::completaAno(TSpinEditNumero& edit) {
    const std::string ano = std::to_string(text::splitDateTime(agora()).year);
    const std::string t = edit.Text();
    if (t.size() == 2)
        edit.SetText(ano.substr(0, 2) + t);
    else if (t.size() == 3)
        edit.SetText(ano.substr(0, 1) + t);
}

void TF_ExportacaoNovaGIA::edtAnoSubstituidaExit(ui::Object*) {
    completaAno(*edtAnoSubstituida);
}

void TF_ExportacaoNovaGIA::cxSEAnoMudancaExit(ui::Object*) {
    completaAno(*cxSEAnoMudanca);
}

void TF_ExportacaoNovaGIA::edtAnoSubstituidaKeyPress(ui::Object*, char32_t& Key) {
    limita(*edtAnoSubstituida, 4, Key);
}

void TF_ExportacaoNovaGIA::cxSEAnoMudancaKeyPress(ui::Object*, char32_t& Key) {
    limita(*cxSEAnoMudanca, 4, Key);
}

void TF_ExportacaoNovaGIA::cxSEMesISubstituidaKeyPress(ui::Object*, char32_t& Key) {
    limita(*cxSEMesISubstituida, 2, Key);
}

void TF_ExportacaoNovaGIA::cxSEMesFSubstituidaKeyPress(ui::Object*, char32_t& Key) {
    limita(*cxSEMesFSubstituida, 2, Key);
}

void TF_ExportacaoNovaGIA::cxSEMesMudancaKeyPress(ui::Object*, char32_t& Key) {
    limita(*cxSEMesMudanca, 2, Key);
}

void TF_ExportacaoNovaGIA::cxSEMesFSubstituidaPropertiesValidate(ui::Object*, bool& Error) {
    if (Error) ui::dialogs().MessageDlg("Mês inválido!", ui::MsgDlgType::Error, ui::mbOK);
}

void TF_ExportacaoNovaGIA::B_VisualizaClick(ui::Object* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    Resultado = frame::ResultadoExportacao::NaoExecutado;
    invoicesSemNumero_.clear();

    if (cxSEMesISubstituida->Value() > cxSEMesFSubstituida->Value() && uf() == "MS") {
        ui::dialogs().MessageDlg("Mês inicial Substituida deve ser menor ou igual ao final!", ui::MsgDlgType::Warning,
                                 ui::mbOK);
        // The check stands whatever the type; a hidden panel cannot take the focus.
        if (cxSEMesISubstituida->CanFocus()) cxSEMesISubstituida->SetFocus();
        ui::Abort();
    }

    abre(Q_Empresa);
    // A company the user may not see would get the generic layout whatever its state.
    if (Q_Empresa.Eof()) {
        ui::dialogs().MessageDlg("Usuário sem permissão para a empresa " + std::to_string(v_empresa) + "!",
                                 ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }
    const std::string estado = uf();

    Resultado = frame::ResultadoExportacao::Falhou;
    declaracoes::OpcoesArquivo opcoes;
    if (estado == "MT") opcoes.codificacao = declaracoes::Codificacao::Latin1Xml;
    declaracoes::ArquivoDeclaracao arquivo(v_arquivo, opcoes); // a bad path's own error

    if (estado == "MT") {
        geraMT(arquivo);
        arquivo.Concluir();
    } else {
        try {
            if (estado == "MS")
                geraMS(arquivo);
            else
                geraRegistros(arquivo);
            arquivo.Concluir();
        } catch (const ui::SilentAbort&) {
            throw;
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("Erro na geração do arquivo!!!\r\r") + e.what());
        }
    }
    Resultado = frame::ResultadoExportacao::Gerado;
    if (!invoicesSemNumero_.empty()) {
        std::string lista;
        for (const std::string& i : invoicesSemNumero_)
            lista += (lista.empty() ? "" : ", ") + i;
        ui::dialogs().MessageDlg("Invoices sem número de declaração de exportação, fora do registro 31: " + lista + ".",
                                 ui::MsgDlgType::Warning, ui::mbOK);
    }
    ui::dialogs().MessageDlg("Processamento Concluído!", ui::MsgDlgType::Information, ui::mbOK);
}

void TF_ExportacaoNovaGIA::geraRegistros(declaracoes::ArquivoDeclaracao& arquivo) {
    for (db::Query* q : {&Q_RegistroMestre, &Q_CabecalhoDocumentoFiscal, &Q_CR31, &Q_CFOP, &Q_Ocorrencias, &Q_DipamB})
        abre(*q);
    auto primeiro = [](db::Query& q, const char* campo) {
        q.First();
        return q.Eof() ? 0 : static_cast<int>(q.FieldByName(campo).AsInteger());
    };

    for (Q_RegistroMestre.First(); !Q_RegistroMestre.Eof(); Q_RegistroMestre.Next())
        arquivo.Linha(R01.Linha(Q_RegistroMestre));

    const int linhas20 = primeiro(Q_Ocorrencias, "QUANTIDADE_LINHAS");
    const int linhas31 = primeiro(Q_CR31, "QUANTIDADE_REGISTRO");
    for (Q_CabecalhoDocumentoFiscal.First(); !Q_CabecalhoDocumentoFiscal.Eof(); Q_CabecalhoDocumentoFiscal.Next())
        arquivo.Linha(R05.Linha(Q_CabecalhoDocumentoFiscal) + contagem(Q_CFOP.RecordCount()) + contagem(linhas20) +
                      contagem(Q_DipamB.RecordCount()) + contagem(linhas31));

    for (Q_CFOP.First(); !Q_CFOP.Eof(); Q_CFOP.Next()) {
        const std::string cfop = Q_CFOP.FieldByName("CFOP").AsString();
        abre(Q_DetalhesInterestaduais, {{"CFOP", db::Variant(cfop)}});
        arquivo.Linha(R10.Linha(Q_CFOP) + contagem(Q_DetalhesInterestaduais.RecordCount()));
        for (Q_DetalhesInterestaduais.First(); !Q_DetalhesInterestaduais.Eof(); Q_DetalhesInterestaduais.Next()) {
            const std::string linha = R14.Linha(Q_DetalhesInterestaduais);
            if (Q_DetalhesInterestaduais.FieldByName("BENEF").AsString() != "BENEF") {
                arquivo.Linha(linha + "0" + contagem(0));
                continue;
            }
            abre(Q_CR18, {{"CFOP", db::Variant(cfop)},
                          {"UF", db::Variant(Q_DetalhesInterestaduais.FieldByName("UF").AsString())}});
            const int notas = Q_CR18.RecordCount();
            arquivo.Linha(linha + (notas > 0 ? "1" : "0") + contagem(notas));
            for (Q_CR18.First(); !Q_CR18.Eof(); Q_CR18.Next())
                arquivo.Linha(R18.Linha(Q_CR18));
        }
    }

    for (Q_Ocorrencias.First(); !Q_Ocorrencias.Eof(); Q_Ocorrencias.Next()) {
        // The four counts of a 20 line are those of the lines that follow it: of each type the
        // rows it counts, under the codes that take them.
        const std::string codigoSubitem = Q_Ocorrencias.FieldByName("CODIGO_SUBITEM").AsString();
        std::vector<std::string> filhos;
        int contagens[4] = {0, 0, 0, 0};
        if (temRessarcimento(codigoSubitem)) {
            abre(Q_Ressarcimento,
                 {{"id_apuracao_icms_item", Q_Ocorrencias.FieldByName("ID_APURACAO_ICMS_ITEM").AsVariant()},
                  {"P_CODIGO_SUBITEM", db::Variant(codigoSubitem)}});
            for (Q_Ressarcimento.First(); !Q_Ressarcimento.Eof(); Q_Ressarcimento.Next()) {
                const std::string tipo = Q_Ressarcimento.FieldByName("TIPO_TABELA").AsString();
                const int i = tipo == "25" ? 0 : tipo == "26" ? 1 : tipo == "27" ? 2 : tipo == "28" ? 3 : -1;
                if (i < 0 || Q_Ocorrencias.FieldByName(("Q" + tipo).c_str()).AsInteger() == 0) continue;
                ++contagens[i];
                filhos.push_back(i == 0   ? R25.Linha(Q_Ressarcimento)
                                 : i == 3 ? R28.Linha(Q_Ressarcimento)
                                          : R26.Linha(Q_Ressarcimento));
            }
        }
        arquivo.Linha(R20.Linha(Q_Ocorrencias) + contagem(contagens[0]) + contagem(contagens[1]) +
                      contagem(contagens[2]) + contagem(contagens[3]));
        for (const std::string& l : filhos)
            arquivo.Linha(l);
    }

    for (Q_DipamB.First(); !Q_DipamB.Eof(); Q_DipamB.Next()) {
        if (!Q_DipamB.FieldByName("CIDADE").IsNull() && Q_DipamB.FieldByName("MUNICIPIO").IsNull()) {
            ui::dialogs().MessageDlg("Código GIA não cadastrado para a cidade (" +
                                         Q_DipamB.FieldByName("CIDADE").AsString() + ").",
                                     ui::MsgDlgType::Information, ui::mbOK);
            ui::Abort();
        }
        arquivo.Linha(R30.Linha(Q_DipamB));
    }

    // A line of zeros is refused by the state's program: an invoice without a number is listed.
    for (Q_CR31.First(); !Q_CR31.Eof(); Q_CR31.Next()) {
        if (Q_CR31.FieldByName("RE").IsNull()) {
            invoicesSemNumero_.push_back(Q_CR31.FieldByName("INVOICE_SEM_NUMERO").AsString());
            continue;
        }
        arquivo.Linha(R31.Linha(Q_CR31));
    }
}

void TF_ExportacaoNovaGIA::geraMS(declaracoes::ArquivoDeclaracao& arquivo) {
    const Valores ms = parametrosMS();
    for (db::Query* q : {&Q_CabecalhoGia, &Q_Operacoes, &Q_ApuracaoICMS, &Q_ApuracaoIcmsST, &Q_DiferencialAliquota,
                         &Q_ApuracaoOutrosCreditos})
        abre(*q, ms);
    struct Linhas {
        db::Query& query;
        const Registro& registro;
    };
    for (Q_CabecalhoGia.First(); !Q_CabecalhoGia.Eof(); Q_CabecalhoGia.Next()) {
        const std::string cabecalho = RCabecalhoMS.Linha(Q_CabecalhoGia);
        arquivo.Linha(cabecalho + RMS00.Linha(Q_CabecalhoGia));
        for (const Linhas& l :
             {Linhas{Q_Operacoes, RMS01}, Linhas{Q_ApuracaoICMS, RMS02}, Linhas{Q_ApuracaoIcmsST, RMS03},
              Linhas{Q_DiferencialAliquota, RMS04}, Linhas{Q_ApuracaoOutrosCreditos, RMS51}})
            for (l.query.First(); !l.query.Eof(); l.query.Next())
                arquivo.Linha(cabecalho + l.registro.Linha(l.query));
    }
}

namespace {

// The MT document, one tag or element per line, one blank of indentation per level below the root.
class DocumentoMT {
public:
    explicit DocumentoMT(declaracoes::ArquivoDeclaracao& arquivo) : arquivo_(arquivo) {}

    void abre(const char* tag) {
        linha(std::string("<") + tag + ">");
        ++nivel_;
    }
    void fecha(const char* tag) {
        --nivel_;
        linha(std::string("</") + tag + ">");
    }
    void elemento(const char* tag, const std::string& valor) {
        linha(std::string("<") + tag + ">" + text::xmlEscape(valor) + "</" + tag + ">");
    }
    // Amounts with a point and two decimals, "0.00" when missing.
    void valor(const char* tag, const db::Field& campo) { elemento(tag, valorMT(campo)); }
    void linha(const std::string& texto) { arquivo_.Linha(std::string(static_cast<std::size_t>(nivel_), ' ') + texto); }

    static std::string valorMT(const db::Field& campo) {
        if (campo.IsNull()) return "0.00";
        return text::round(campo.AsDecimal(), 2).str();
    }

private:
    declaracoes::ArquivoDeclaracao& arquivo_;
    int nivel_ = 0;
};

std::string dataMT(const db::Field& campo) {
    return campo.IsNull() ? std::string() : text::FormatDateTime("dd/mm/yyyy", campo.AsDateTime());
}

std::string semZerosAEsquerda(std::string s) {
    const auto primeiro = s.find_first_not_of('0');
    return primeiro == std::string::npos ? (s.empty() ? s : "0") : s.substr(primeiro);
}

} // namespace

void TF_ExportacaoNovaGIA::geraMT(declaracoes::ArquivoDeclaracao& arquivo) {
    const Valores mt{{"tipo", db::Variant(codigo(*ComboBox_tipo))}};
    for (db::Query* q : {&Q_GERAL, &Q_ESTOQUE, &Q_APURACAO, &Q_ENTRADASSAIDAS, &Q_AnexoI, &Q_ANEXOIII_ENTRADA,
                         &Q_ANEXOIII_SAIDA, &Q_ANEXOVI})
        abre(*q, mt);
    // Without its city or its fiscal-year settings the company has no general block: refuse instead
    // of writing a document of empty lines.
    if (Q_GERAL.Eof())
        throw std::runtime_error(
            "Empresa sem CEP/cidade ou sem Configuração do Exercício cadastrada! Por favor, verifique.");
    const bool exercicio = RadioButton3->Checked();
    auto campo = [](db::Query& q, const char* nome) -> const db::Field& { return q.FieldByName(nome); };

    DocumentoMT d(arquivo);
    d.linha("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    d.linha("<!DOCTYPE GIA SYSTEM \"DTDGia.DTD\">");
    d.abre("GIA");
    d.abre("GERAL");
    d.abre("IDENTIFICACAO");
    d.elemento("ie", semZerosAEsquerda(campo(Q_GERAL, "IE").AsString()));
    d.elemento("perIni", text::FormatDateTime("dd/mm/yyyy", v_data_inicial));
    d.elemento("perFin", text::FormatDateTime("dd/mm/yyyy", v_data_final));
    d.elemento("tipo", codigo(*ComboBox_tipo));
    d.elemento("motivo", codigo(*ComboBox_Motivo));
    d.fecha("IDENTIFICACAO");
    d.abre("CONTRIBUINTE");
    d.elemento("tipoCont", campo(Q_GERAL, "TIPOCONT").AsString());
    d.elemento("razaosocial", campo(Q_GERAL, "RAZAOSOCIAL").AsString());
    d.elemento("fone", campo(Q_GERAL, "FONE").AsString());
    d.elemento("escrtcontabil", campo(Q_GERAL, "ESCRTCONTABIL").AsString());
    d.elemento("datajucemat", dataMT(campo(Q_GERAL, "DATAJUCEMAT")));
    d.elemento("datasefaz", dataMT(campo(Q_GERAL, "DATASEFAZ")));
    d.fecha("CONTRIBUINTE");
    d.abre("OUTRASINFORMACOES");
    d.elemento("periodicidade", codigo(*ComboBox_Periodicidade));
    d.elemento("municipioOrigem", campo(Q_GERAL, "MUNICIPIOORIGEM").AsString());
    d.elemento("cnaeFiscal", campo(Q_GERAL, "CNAEFISCAL").AsString());
    d.elemento("caixaInicio", text::round(text::Decimal::fromDouble(CurrencyEdit_CaixaInicio->Value()), 2).str());
    d.elemento("caixaFinal", text::round(text::Decimal::fromDouble(CurrencyEdit_CaixaFinal->Value()), 2).str());
    d.elemento("funcionariosInicio",
               text::round(text::Decimal::fromDouble(CurrencyEdit_FuncionariosInicio->Value()), 0).str());
    d.elemento("funcionariosFinal",
               text::round(text::Decimal::fromDouble(CurrencyEdit_FuncionariosFinal->Value()), 0).str());
    d.elemento("tipoContabilista", codigo(*ComboBox_TipoContabilista));
    d.elemento("crcContabilista", campo(Q_GERAL, "CRCCONTABILISTA").AsString());
    d.elemento("dataGeracaoArquivo", dataMT(campo(Q_GERAL, "DATAGERACAOARQUIVO")));
    d.elemento("movimentacaoPeriodo", RadioButton1->Checked() ? "S" : "N");
    d.elemento("movimentacaoExercicio", exercicio ? "S" : "N");
    d.elemento("versaoprog", campo(Q_GERAL, "VERSAOPROG").AsString());
    d.fecha("OUTRASINFORMACOES");
    d.fecha("GERAL");

    static const char* const kEstoque[] = {
        "valrMateriaPrimaTributada",       "valrMateriaPrimaIsenta",       "valrMateriaPrimaOutras",
        "valrMercadoriaTributada",         "valrMercadoriaIsenta",         "valrMercadoriaOutras",
        "valrProdutosAcabadosTributada",   "valrProdutosAcabadosIsenta",   "valrProdutosAcabadosOutras",
        "valrProdutosElaboracaoTributada", "valrProdutosElaboracaoIsenta", "valrProdutosElaboracaoOutras",
        "valrMaterialConsumoOutras",       "valrBensAtivoOutras"};
    d.abre("ESTOQUE");
    for (int momento = 0; momento < 2; ++momento) {
        d.abre(momento == 0 ? "INICIAL" : "FINAL");
        for (int i = 0; i < 14; ++i)
            d.valor(kEstoque[i], Q_ESTOQUE.Fields(momento * 14 + i));
        d.elemento("valrEstoqueTerceirosOutras", "0");
        d.fecha(momento == 0 ? "INICIAL" : "FINAL");
    }
    d.fecha("ESTOQUE");

    for (Q_APURACAO.First(); !Q_APURACAO.Eof(); Q_APURACAO.Next()) {
        d.abre("APURACAO");
        d.elemento("mesReferencia", campo(Q_APURACAO, "MESREFERENCIA").AsString());
        for (const char* c :
             {"valrDebitoImpostoSaidas", "valrCreditoImpostoEntradas", "valrOutrosDebitos", "valrOutrosCreditos",
              "valrEstornoCreditos", "valrEstornoDebitos", "valrSaldoCredorPeriodoAnterior",
              "valrSaldoCredorFimPeriodo", "valrSaldoDevedorFimPeriodo"})
            d.valor(c, campo(Q_APURACAO, c));
        d.fecha("APURACAO");
    }

    d.abre("RECOLHIMENTO");
    d.elemento("mesReferencia", text::FormatDateTime("mm", v_data_inicial));
    for (const char* c :
         {"valrRecolhidoPrazoIcmsNormal", "valrRecolhidoPrazoIcmsImportacao", "valrRecolhidoPrazoIcmsDiferencial",
          "valrRecolhidoPrazoIcmsDiferencialConsumo", "valrRecolhidoPrazoIcmsSubstituicao",
          "valrRecolhidoPrazoIcmsGarantido", "valrRecolhidoVencidoIcmsNormal", "valrRecolhidoVencidoIcmsImportacao",
          "valrRecolhidoVencidoIcmsDiferencial", "valrRecolhidoVencidoIcmsDiferencialConsumo",
          "valrRecolhidoVencidoIcmsSubstituicao", "valrVencidoNaoRecolhidoIcmsNormal",
          "valrVencidoNaoRecolhidoIcmsImportacao", "valrVencidoNaoRecolhidoIcmsDiferencial",
          "valrVencidoNaoRecolhidoIcmsDiferencialConsumo", "valrVencidoNaoRecolhidoIcmssubstituicao",
          "valrBeneficiosFiscaisIcmsNormal", "valrSaldoDevedorEstimativa", "valrSaldoCredorEstimativa"})
        d.elemento(c, "0.00");
    d.fecha("RECOLHIMENTO");

    for (Q_ENTRADASSAIDAS.First(); !Q_ENTRADASSAIDAS.Eof(); Q_ENTRADASSAIDAS.Next()) {
        d.abre("ENTRADASSAIDAS");
        d.elemento("codgCfop", campo(Q_ENTRADASSAIDAS, "CODGCFOP").AsString());
        for (const char* c :
             {"valrContabil", "valrBaseCalculo", "valrImposto", "valrIsentasNaoTributadas", "valrOutras", "valrIpi"})
            d.valor(c, campo(Q_ENTRADASSAIDAS, c));
        d.elemento("valrImpostoRetido", "0.00");
        d.fecha("ENTRADASSAIDAS");
    }

    if (exercicio) {
        d.abre("ANEXO");
        for (Q_AnexoI.First(); !Q_AnexoI.Eof(); Q_AnexoI.Next()) {
            d.abre("ANEXOI");
            d.elemento("tipoAnexo", "1");
            d.elemento("codgMunicipio", campo(Q_AnexoI, "CODGMUNICIPIO").AsString());
            d.elemento("codgCop", "3");
            d.valor("valrContabil", campo(Q_AnexoI, "VALRCONTABIL"));
            d.fecha("ANEXOI");
        }
        d.fecha("ANEXO");
        d.abre("ANEXOIII");
        for (Q_ANEXOIII_ENTRADA.First(); !Q_ANEXOIII_ENTRADA.Eof(); Q_ANEXOIII_ENTRADA.Next()) {
            d.abre("ENTRADAS");
            d.elemento("codgUfExtendida", campo(Q_ANEXOIII_ENTRADA, "CODGUFEXTENDIDA").AsString());
            for (const char* c : {"valrContabil", "valrBaseCalculo", "valrOutras"})
                d.valor(c, campo(Q_ANEXOIII_ENTRADA, c));
            d.elemento("valrPetroleoEnergia", "0.00");
            d.elemento("valrOutrosProdutos", "0.00");
            d.valor("valrDemaisValores", campo(Q_ANEXOIII_ENTRADA, "VALRDEMAISVALORES"));
            d.fecha("ENTRADAS");
        }
        for (Q_ANEXOIII_SAIDA.First(); !Q_ANEXOIII_SAIDA.Eof(); Q_ANEXOIII_SAIDA.Next()) {
            d.abre("SAIDAS");
            d.elemento("codgUfExtendida", campo(Q_ANEXOIII_SAIDA, "CODGUFEXTENDIDA").AsString());
            for (const char* c :
                 {"valrContabilNaoContribuinte", "valrBaseCalculoNaoContribuinte", "valrContabilContribuinte",
                  "valrBaseCalculoContribuinte", "valrOutras", "valrDemaisValores"})
                d.valor(c, campo(Q_ANEXOIII_SAIDA, c));
            d.elemento("valrIcmsCobradoPorSubstituicao", "0.00");
            d.fecha("SAIDAS");
        }
        d.fecha("ANEXOIII");
        for (Q_ANEXOVI.First(); !Q_ANEXOVI.Eof(); Q_ANEXOVI.Next()) {
            d.abre("ANEXOVI");
            d.elemento("mesReferencia", campo(Q_ANEXOVI, "MESREFERENCIA").AsString());
            d.elemento("codgEspecfOutrosCreditos", campo(Q_ANEXOVI, "CODGESPECFOUTROSCREDITOS").AsString());
            d.valor("valrEspecfOutrosCreditos", campo(Q_ANEXOVI, "VALRESPECFOUTROSCREDITOS"));
            d.fecha("ANEXOVI");
        }
    }
    d.fecha("GIA");
}
