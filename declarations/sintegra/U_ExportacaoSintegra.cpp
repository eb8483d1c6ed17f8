#include "declarations/sintegra/U_ExportacaoSintegra.h"

#include "frame/U_RotinasBanco.h"
#include "frame/U_RotinasTexto.h"
#include "platform/db/Field.h"
#include "platform/text/Strings.h"
#include "platform/ui/Dialogs.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

TF_ExportacaoSintegra* F_ExportacaoSintegra = nullptr;

namespace {

using declaracoes::Registro;
using declaracoes::ValorCampo;

// The movement flags of "Entrada", "Saída" and "Ambos".
constexpr const char* kSaida[] = {"N", "S", "S"};
constexpr const char* kEntrada[] = {"S", "N", "S"};

// The byte where the character `n` of a UTF-8 text begins.
std::size_t posicao(const std::string& texto, std::size_t n) {
    std::size_t i = 0;
    for (; i < texto.size() && n > 0; --n) {
        ++i;
        while (i < texto.size() && (static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

// The text of field `indice` in a line of the record.
std::string campo(const std::string& linha, const Registro& registro, std::size_t indice) {
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < indice; ++i)
        inicio += static_cast<std::size_t>(registro.Campos()[i].formato.width());
    const std::size_t de = posicao(linha, inicio);
    const std::size_t ate = posicao(linha, inicio + static_cast<std::size_t>(registro.Campos()[indice].formato.width()));
    return linha.substr(de, ate - de);
}

std::vector<text::FieldValue> valores(db::Query& query, const Registro& registro) {
    std::vector<text::FieldValue> v;
    for (const auto& c : registro.Campos())
        v.push_back(ValorCampo(query.FieldByName(c.nome).AsVariant()));
    return v;
}

// A line break or other control character inside a value would split the line: each becomes a blank,
// so the line keeps its 126 characters.
void grava(declaracoes::ArquivoDeclaracao& arquivo, std::string linha) {
    for (char& c : linha)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    arquivo.Linha(linha);
}

text::FieldValue numero(int n) {
    return text::Decimal::fromInt(n);
}

} // namespace

// One inconsistency list beside the Sintegra file: created with its first line, closed when its
// pass ends, also when the pass fails.
class TF_ExportacaoSintegra::Inconsistencias {
public:
    Inconsistencias(std::string caminho, ui::SpeedButton& botao) : caminho_(std::move(caminho)), botao_(botao) {
        // The pass writes its list anew.
        std::filesystem::remove(std::filesystem::u8path(caminho_));
    }
    void Linha(const std::string& texto) {
        if (!arquivo_) arquivo_ = std::make_unique<declaracoes::ArquivoDeclaracao>(caminho_);
        arquivo_->Linha(texto);
        botao_.Show();
    }
    void Fecha() {
        if (arquivo_ && !arquivo_->Concluido()) arquivo_->Concluir();
    }
    // On a failing pass the lines so far stay; the pass's own error is the one reported.
    void FechaSemErro() noexcept {
        try {
            Fecha();
        } catch (...) {
        }
    }

private:
    std::string caminho_;
    ui::SpeedButton& botao_;
    std::unique_ptr<declaracoes::ArquivoDeclaracao> arquivo_;
};

TF_ExportacaoSintegra::TF_ExportacaoSintegra(ui::Component* owner, std::string_view name)
    : TF_Print_Form5(owner, name) {
    monta();
}

void TF_ExportacaoSintegra::monta() {
    SetCaption("Sintegra");
    SetWidth(560);

    B_Visualiza->SetCaption("&Gerar Arquivo");
    B_Visualiza->SetHint("Gera o arquivo");
    B_Imprime->Hide();
    ToolBar1->SetButtonWidth(96);
    b_Inconsistencia = new ui::SpeedButton(ToolBar1, "b_Inconsistencia", "&Inconsistência");
    b_Inconsistencia->SetFlat(true);
    b_Inconsistencia->SetFont(ui::Font{"MS Sans Serif", 8, true, false, false, ui::clNavy});
    b_Inconsistencia->Hide();

    auto* painel = new ui::Panel(this, "Panel1");
    painel->SetAlign(ui::Align::Client);
    painel->SetBevelOuter(ui::BevelCut::None);

    Label1 = new ui::Label(painel, "Label1", "UF");
    Label1->SetLeft(12);
    Label1->SetTop(14);
    Edit1 = new ui::Edit(painel, "Edit1");
    Edit1->SetCharCase(ui::CharCase::Upper);
    Edit1->SetMaxLength(2);
    Edit1->SetBounds(40, 10, 36, 21);

    CheckBox1 = new ui::CheckBox(painel, "CheckBox1", "Tipo 54, 75");
    CheckBox1->SetBounds(100, 12, 90, 17);
    CheckBox2 = new ui::CheckBox(painel, "CheckBox2", "Tipo 74");
    CheckBox2->SetBounds(200, 12, 70, 17);
    Label7 = new ui::Label(painel, "Label7", "Data Base");
    Label7->SetLeft(280);
    Label7->SetTop(14);
    Edit_Data_Base = new ui::DateEdit(painel, "Edit_Data_Base");
    Edit_Data_Base->SetBounds(340, 10, 100, 21);
    Label7->Hide();
    Edit_Data_Base->Hide();
    CheckBox3 = new ui::CheckBox(painel, "CheckBox3", "Tipo 88 GRF");
    CheckBox3->SetBounds(452, 12, 96, 17);

    rdgCodigoOperacao = new ui::RadioGroup(painel, "rdgCodigoOperacao", "Código Operação");
    rdgCodigoOperacao->SetBounds(8, 40, 544, 84);
    rdgCodigoOperacao->SetItems({"1 - Interestaduais - Somente Operações Sujeitas ao Regime de Substituição Tributária.",
                                 "2 - Interestaduais - Operações com ou sem Substituição Tributária.",
                                 "3 - Totalidade das Operações do Informante"});
    rdgCodigoOperacao->SetItemIndex(2);

    Label2 = new ui::Label(painel, "Label2", "Finalidade");
    Label2->SetLeft(12);
    Label2->SetTop(136);
    ComboBox1 = new ui::ComboBox(painel, "ComboBox1");
    ComboBox1->SetStyle(ui::ComboStyle::DropDownList);
    ComboBox1->SetItems({"1 - Normal", "2 - Retificação"});
    ComboBox1->SetItemIndex(0);
    ComboBox1->SetBounds(80, 132, 160, 21);

    tpArquivo = new ui::RadioGroup(painel, "tpArquivo", "Gerar Arquivos");
    tpArquivo->SetColumns(3);
    tpArquivo->SetItems({"Entrada", "Saída", "Ambos"});
    tpArquivo->SetItemIndex(2);
    tpArquivo->SetBounds(8, 162, 544, 44);

    SetHeight(Panel_ToolBar->Height() + 216);

    ui::on(CheckBox2->OnClick, this, &TF_ExportacaoSintegra::CheckBox2Click);
    ui::on(CheckBox3->OnClick, this, &TF_ExportacaoSintegra::CheckBox3Click);
    ui::on(b_Inconsistencia->OnClick, this, &TF_ExportacaoSintegra::b_InconsistenciaClick);

    using namespace sintegra;
    struct Fonte {
        db::Query& query;
        const std::string& sql;
        const char* nome;
    };
    for (const Fonte& f : std::initializer_list<Fonte>{
             {Q_Registro10, Registro10().sql, "Q_Registro10"},
             {Q_Registro11, Registro11().sql, "Q_Registro11"},
             {Q_Registro50, Registro50().sql, "Q_Registro50"},
             {Q_Registro51, Registro51().sql, "Q_Registro51"},
             {Q_Registro53, Registro53().sql, "Q_Registro53"},
             {Q_Registro54, Registro54().sql, "Q_Registro54"},
             {Q_Registro61, Registro61().sql, "Q_Registro61"},
             {Q_Registro70, Registro70().sql, "Q_Registro70"},
             {Q_Registro71, Registro71().sql, "Q_Registro71"},
             {Q_Registro74, Registro74().sql, "Q_Registro74"},
             {Q_Registro75, Registro75().sql, "Q_Registro75"},
             {Q_Registro76, Registro76().sql, "Q_Registro76"},
             {Q_Registro77, Registro77().sql, "Q_Registro77"},
             {Q_Registro85, Registro85().sql, "Q_Registro85"},
             {Q_Registro86, Registro86().sql, "Q_Registro86"},
             {Q_Registro8801, Registro8801().sql, "Q_Registro8801"},
             {Q_Registro8802, Registro8802().sql, "Q_Registro8802"},
             {Q_Registro88ST, Registro88ST().sql, "Q_Registro88ST"},
             {Q_SME, Registro88SME().sql, "Q_SME"},
             {Q_SMS, Registro88SMS().sql, "Q_SMS"},
             {Q_Registro88EC, Registro88EC().sql, "Q_Registro88EC"},
             {Q_Registro88C_GRF, Registro88C().sql, "Q_Registro88C_GRF"},
             {Q_Registro88D_GRF, Registro88D().sql, "Q_Registro88D_GRF"},
             {Q_Registro88E_GRF, Registro88E().sql, "Q_Registro88E_GRF"},
             {Q_Registro88T_GRF, Registro88T().sql, "Q_Registro88T_GRF"},
             {Q_Registro88M_GRF, Registro88M().sql, "Q_Registro88M_GRF"},
             {Q_Registro90, SqlTotais(), "Q_Registro90"},
         }) {
        f.query.Name = f.nome;
        f.query.SQL.SetText(f.sql);
    }
}

void TF_ExportacaoSintegra::FormCreate(ui::Object* Sender) {
    TF_Print_Form5::FormCreate(Sender);
    bool temGRF = false;
    {
        db::Query sonda("Data_Base");
        sonda.SQL.SetText(sintegra::SqlTemCategoriaGRF());
        sonda.Open();
        temGRF = !sonda.Eof();
    }
    if (temGRF) {
        CheckBox3->Show();
    } else {
        CheckBox3->SetChecked(false);
        CheckBox3->Hide();
    }
}

void TF_ExportacaoSintegra::FormShow(ui::Object* Sender) {
    TF_Print_Form5::FormShow(Sender);
    ComboBox1->SetItemIndex(0);
    b_Inconsistencia->Hide();
    CheckBox2->SetChecked(false);
}

void TF_ExportacaoSintegra::CheckBox2Click(ui::Object*) {
    Label7->SetVisible(CheckBox2->Checked());
    Edit_Data_Base->SetVisible(CheckBox2->Checked());
}

void TF_ExportacaoSintegra::CheckBox3Click(ui::Object*) {
    const bool grf = CheckBox3->Checked();
    if (grf) {
        CheckBox2->SetChecked(false);
        CheckBox1->SetChecked(true);
    }
    CheckBox2->SetEnabled(!grf);
    CheckBox1->SetEnabled(!grf);
    tpArquivo->SetItemIndex(0);
    tpArquivo->SetEnabled(!grf);
}

std::string TF_ExportacaoSintegra::pasta() const {
    const auto fim = v_arquivo.find_last_of('/');
    if (fim == std::string::npos) return {};
    return fim == 0 ? "/" : v_arquivo.substr(0, fim);
}

namespace {

std::string junta(const std::string& pasta, const char* nome) {
    if (pasta.empty()) return nome;
    return pasta.back() == '/' ? pasta + nome : pasta + "/" + nome;
}

} // namespace

void TF_ExportacaoSintegra::b_InconsistenciaClick(ui::Object*) {
    DiretorioSalvo_ = pasta();
    struct Lista {
        const char* arquivo;
        const char* mensagem;
    };
    for (const Lista& l : {Lista{kArquivoInconsistencia54, "Arquivo de Inconsistência do Registro54 não encontrado!"},
                           Lista{kArquivoInconsistencia71, "Arquivo de Inconsistência do Registro71 não encontrado!"}}) {
        const std::string caminho = junta(DiretorioSalvo_, l.arquivo);
        if (std::filesystem::exists(std::filesystem::u8path(caminho)))
            ui::dialogs().ShellOpen(caminho);
        else
            ui::dialogs().MessageDlg(l.mensagem, ui::MsgDlgType::Information, ui::mbOK);
    }
}

void TF_ExportacaoSintegra::abre(db::Query& query) {
    query.Close();
    for (const auto& [nome, valor] : parametros_) {
        db::Param* p = query.GetParams().FindParam(nome);
        if (!p) continue;
        if (const auto* d = valor.get<text::DateTime>())
            p->AsDate(*d);
        else
            p->AsVariant(valor);
    }
    query.Open();
}

int TF_ExportacaoSintegra::escreve(declaracoes::ArquivoDeclaracao& arquivo, db::Query& query, const Registro& registro) {
    int n = 0;
    for (query.First(); !query.Eof(); query.Next(), ++n)
        grava(arquivo, registro.Linha(query));
    linhas_[registro.Nome()] += n;
    return n;
}

bool TF_ExportacaoSintegra::sonda(const std::string& sql) {
    db::Query q("Data_Base");
    q.SQL.SetText(sql);
    abre(q);
    return !q.Eof();
}

// Field 03 is the registration read as a whole number: leading zeros drop, and a registration that
// is no number stops the file.
std::string TF_ExportacaoSintegra::linha10() {
    const Registro& r = sintegra::Registro10().registro;
    auto v = valores(Q_Registro10, r);
    if (const auto* texto = std::get_if<std::string>(&v[2])) {
        const bool digitos = !texto->empty() && texto->find_first_not_of("0123456789") == std::string::npos;
        if (!digitos)
            throw std::runtime_error("A inscrição estadual " + *texto +
                                     " da empresa declarante não é um número (campo CAMPO03 do registro 10).");
        const text::Decimal inscricao(*texto);
        if (Q_Registro10.FieldByName("CAMPO06").AsString() == "RO")
            v[2] = inscricao;
        else
            v[2] = inscricao.str();
    }
    if (Q_Registro10.FieldByName("CAMPO06").AsString() != "RO") return r.Linha(v);
    // In RO the registration is a number field.
    std::vector<declaracoes::Campo> campos = r.Campos();
    campos[2].formato = text::FixedFormat::number(14);
    return Registro("10", campos, sintegra::kTamanhoLinha).Linha(v);
}

void TF_ExportacaoSintegra::escreve54(declaracoes::ArquivoDeclaracao& arquivo) {
    const Registro& r = sintegra::Registro54().registro;
    Inconsistencias lista(junta(pasta(), kArquivoInconsistencia54), *b_Inconsistencia);
    try {
        for (Q_Registro54.First(); !Q_Registro54.Eof(); Q_Registro54.Next()) {
            const std::string linha = r.Linha(Q_Registro54);
            // A note typed without lines has no item to declare: the list names it for the clerk to
            // correct, and the file, which the state's validator would refuse with its CFOP of none,
            // leaves it out.
            const bool semItens = Q_Registro54.FieldByName("SEM_ITENS").AsBoolean();
            if (!semItens) {
                grava(arquivo, linha);
                ++Contador54;
            }
            if (campo(linha, r, 5) != "0000") continue;
            lista.Linha("REGISTRO: " + campo(linha, r, 0) + " " + "ORIGEM: " +
                        Q_Registro54.FieldByName("ORIGEM").AsString() + " " + "NOTA: " + campo(linha, r, 4) + " " +
                        "SERIE: " + campo(linha, r, 3) + " " + "NATUREZA OPERAÇÃO: " + campo(linha, r, 5) + " " +
                        "SITUAÇÃO TRIBUTÁRIA: " + campo(linha, r, 6));
        }
    } catch (...) {
        lista.FechaSemErro();
        throw;
    }
    lista.Fecha();
}

void TF_ExportacaoSintegra::escreve71(declaracoes::ArquivoDeclaracao& arquivo) {
    const Registro& r = sintegra::Registro71().registro;
    Inconsistencias lista(junta(pasta(), kArquivoInconsistencia71), *b_Inconsistencia);
    int n = 0;
    try {
        for (Q_Registro71.First(); !Q_Registro71.Eof(); Q_Registro71.Next(), ++n) {
            const std::string linha = r.Linha(Q_Registro71);
            grava(arquivo, linha);
            if (!Q_Registro71.FieldByName("SEQUENCIAL_NOTA").IsNull()) continue;
            lista.Linha("CTRC SEM NOTA FISCAL(" + Q_Registro71.FieldByName("TIPO_MOV").AsString() +
                        ") QUE ACOBERTA A CARGA TRANSPORTADA" + " " + "NÚMERO CTRC: " + campo(linha, r, 8));
        }
    } catch (...) {
        lista.FechaSemErro();
        throw;
    }
    lista.Fecha();
    linhas_["71"] = n;
}

// The description is the query's text on one line, filled to its width; when that is blank, the
// query's own cut of it.
void TF_ExportacaoSintegra::escreve75(declaracoes::ArquivoDeclaracao& arquivo) {
    const Registro& r = sintegra::Registro75().registro;
    for (Q_Registro75.First(); !Q_Registro75.Eof(); Q_Registro75.Next()) {
        auto v = valores(Q_Registro75, r);
        const std::string descricao = text::Trim(JuntaLinhas(Q_Registro75.FieldByName("CAMPO06").AsString()));
        v[5] = descricao.empty() ? ValorCampo(Q_Registro75.FieldByName("CAMPO06_1").AsVariant())
                                 : text::FieldValue(CompletaDireita(descricao, 53));
        grava(arquivo, r.Linha(v));
        ++Contador75;
    }
}

void TF_ExportacaoSintegra::escreveMS(declaracoes::ArquivoDeclaracao& arquivo) {
    Contador88 += escreve(arquivo, Q_Registro8801, sintegra::Registro8801().registro);
    Contador88 += escreve(arquivo, Q_Registro8802, sintegra::Registro8802().registro);
    Contador88 += escreve(arquivo, Q_Registro88ST, sintegra::Registro88ST().registro);
    if (!sonda(sintegra::SondaEntradas())) {
        abre(Q_SME);
        Contador88 += escreve(arquivo, Q_SME, sintegra::Registro88SME().registro);
    }
    if (!sonda(sintegra::SondaSaidas())) {
        abre(Q_SMS);
        Contador88 += escreve(arquivo, Q_SMS, sintegra::Registro88SMS().registro);
    }
    abre(Q_Registro88EC);
    Contador88 += escreve(arquivo, Q_Registro88EC, sintegra::Registro88EC().registro);

    std::vector<text::FieldValue> sf{std::string("88"), std::string("SF")};
    for (const char* coluna :
         {"sintegra_sf_nome", "sintegra_sf_cnpj", "sintegra_sf_cpf_tecnico", "sintegra_sf_fone", "sintegra_sf_email"})
        sf.push_back(ValorCampo(BuscaConfiguracao(coluna)));
    sf.emplace_back(std::string("1"));
    grava(arquivo, sintegra::Registro88SF().Linha(sf));
    ++Contador88;
}

void TF_ExportacaoSintegra::escreveGRF(declaracoes::ArquivoDeclaracao& arquivo) {
    abre(Q_Registro88C_GRF);
    if (!Q_Registro88C_GRF.Eof()) {
        Contador88 += escreve(arquivo, Q_Registro88C_GRF, sintegra::Registro88C().registro);
        for (auto [query, fonte] : {std::pair{&Q_Registro88D_GRF, &sintegra::Registro88D()},
                                    std::pair{&Q_Registro88E_GRF, &sintegra::Registro88E()},
                                    std::pair{&Q_Registro88T_GRF, &sintegra::Registro88T()}}) {
            abre(*query);
            Contador88 += escreve(arquivo, *query, fonte->registro);
        }
        return;
    }
    abre(Q_Registro88M_GRF);
    const Registro& m = sintegra::Registro88M().registro;
    grava(arquivo, Q_Registro88M_GRF.Eof()
                      ? m.Linha({std::string("88"), std::string("M"), {}, std::string("Sem Movimento de Entradas/Saídas"), {}})
                      : m.Linha(Q_Registro88M_GRF));
    ++Contador88;
}

void TF_ExportacaoSintegra::escreve90(declaracoes::ArquivoDeclaracao& arquivo) {
    abre(Q_Registro90);
    const bool temDeclarante = !Q_Registro90.Eof();
    auto coluna = [&](const char* nome) {
        return temDeclarante ? ValorCampo(Q_Registro90.FieldByName(nome).AsVariant()) : text::FieldValue{};
    };
    auto linhas = [&](const char* tipo) { return linhas_.count(tipo) ? linhas_.at(tipo) : 0; };
    const std::vector<std::pair<const char*, int>> primeiro{
        {"50", linhas("50")}, {"51", linhas("51")}, {"53", linhas("53")}, {"54", Contador54}, {"60", 0},
        {"61", linhas("61")}, {"70", linhas("70")}, {"71", linhas("71")}, {"74", Contador74}};
    const std::vector<std::pair<const char*, int>> segundo{{"75", Contador75}, {"76", linhas("76")},
                                                           {"77", linhas("77")}, {"85", linhas("85")},
                                                           {"86", linhas("86")}, {"88", Contador88}};
    int total = linhas("10") + linhas("11") + 2;
    for (const auto* pares : {&primeiro, &segundo})
        for (const auto& [tipo, n] : *pares)
            total += n;

    auto linha = [&](const std::vector<std::pair<const char*, int>>& pares, bool ultima) {
        std::vector<text::FieldValue> v{std::string("90"), coluna("CGC"), coluna("INSCRICAO_ESTADUAL")};
        for (const auto& [tipo, n] : pares) {
            v.emplace_back(std::string(tipo));
            v.push_back(numero(n));
        }
        if (ultima) {
            v.emplace_back(std::string("99"));
            v.push_back(numero(total));
        }
        v.emplace_back(std::string("2"));
        return (ultima ? sintegra::Registro90Segundo() : sintegra::Registro90Primeiro()).Linha(v);
    };
    grava(arquivo, linha(primeiro, false));
    grava(arquivo, linha(segundo, true));
}

void TF_ExportacaoSintegra::B_VisualizaClick(ui::Object* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    Resultado = frame::ResultadoExportacao::NaoExecutado;

    const bool tipo5475 = CheckBox1->Checked();
    const bool tipo74 = CheckBox2->Checked();
    const bool grf = CheckBox3->Checked();
    std::optional<text::DateTime> dataBase = Edit_Data_Base->Date();
    if (tipo74 && !dataBase) {
        ui::dialogs().MessageDlg("Informe a Data Base do inventário!", ui::MsgDlgType::Warning, ui::mbOK);
        ui::Abort();
    }

    Contador54 = Contador74 = Contador75 = Contador88 = 0;
    Inventario = "N";
    linhas_.clear();

    Resultado = frame::ResultadoExportacao::Falhou;
    // A path the file system refuses stops here, with its own error: no query runs.
    declaracoes::ArquivoDeclaracao arquivo(v_arquivo, {declaracoes::Codificacao::Cp1252, false});

    const int operacao = tpArquivo->ItemIndex() < 0 ? 2 : tpArquivo->ItemIndex();
    parametros_ = {{"codigo_empresa", db::Variant(v_empresa)},
                   {"data_inicial", db::Variant(v_data_inicial)},
                   {"data_final", db::Variant(v_data_final)},
                   {"ident_natureza", db::Variant(rdgCodigoOperacao->ItemIndex() + 1)},
                   {"FINALIDADE", db::Variant(ComboBox1->ItemIndex() == 0 ? 1 : 2)},
                   {"saida", db::Variant(std::string(kSaida[operacao]))},
                   {"entrada", db::Variant(std::string(kEntrada[operacao]))},
                   {"uf", db::Variant(Edit1->Text())},
                   {"data_base", dataBase ? db::Variant(*dataBase) : db::Variant()},
                   {"registro_74", db::Variant(Inventario)},
                   {"tipo_54_75", db::Variant(std::string(tipo5475 ? "S" : "N"))}};
    // The GRF mode limits the incoming rows of some records and leaves the others out.
    auto abreGRF = [&](db::Query& q, bool restringe) {
        parametros_["registro_88_grf"] = db::Variant(restringe ? (grf ? 1 : 0) : (grf ? 0 : 1));
        abre(q);
    };

    abre(Q_Registro10);
    abre(Q_Registro11);
    abreGRF(Q_Registro50, true);
    abreGRF(Q_Registro51, true);
    abreGRF(Q_Registro53, false);
    if (tipo5475) abreGRF(Q_Registro54, true);
    abreGRF(Q_Registro61, false);
    abreGRF(Q_Registro70, false);
    abreGRF(Q_Registro71, false);
    if (tipo74) {
        abre(Q_Registro74);
        if (!Q_Registro74.Eof()) Inventario = "S";
        parametros_["registro_74"] = db::Variant(Inventario);
    }
    // The products of record 77 have their 75 lines whatever the option.
    abreGRF(Q_Registro75, true);
    abreGRF(Q_Registro76, false);
    abreGRF(Q_Registro77, false);
    abreGRF(Q_Registro85, false);
    ExcluiClausulaIN(3);
    const Registro& r85 = sintegra::Registro85().registro;
    for (Q_Registro85.First(); !Q_Registro85.Eof(); Q_Registro85.Next()) {
        const std::string linha = r85.Linha(Q_Registro85);
        if (campo(linha, r85, 3) != "1") InsereClausulaIN(3, db::Variant(campo(linha, r85, 12)));
    }
    abreGRF(Q_Registro86, false);
    abreGRF(Q_Registro8801, false);
    abreGRF(Q_Registro8802, false);
    abreGRF(Q_Registro88ST, false);

    linhas_["10"] = 0;
    for (Q_Registro10.First(); !Q_Registro10.Eof(); Q_Registro10.Next(), ++linhas_["10"])
        grava(arquivo, linha10());
    for (auto [query, fonte] : {std::pair{&Q_Registro11, &sintegra::Registro11()},
                                std::pair{&Q_Registro50, &sintegra::Registro50()},
                                std::pair{&Q_Registro51, &sintegra::Registro51()},
                                std::pair{&Q_Registro53, &sintegra::Registro53()}})
        escreve(arquivo, *query, fonte->registro);
    if (tipo5475) escreve54(arquivo);
    escreve(arquivo, Q_Registro61, sintegra::Registro61().registro);
    escreve(arquivo, Q_Registro70, sintegra::Registro70().registro);
    escreve71(arquivo);
    if (tipo74) Contador74 = escreve(arquivo, Q_Registro74, sintegra::Registro74().registro);
    escreve75(arquivo);
    for (auto [query, fonte] : {std::pair{&Q_Registro76, &sintegra::Registro76()},
                                std::pair{&Q_Registro77, &sintegra::Registro77()},
                                std::pair{&Q_Registro85, &sintegra::Registro85()},
                                std::pair{&Q_Registro86, &sintegra::Registro86()}})
        escreve(arquivo, *query, fonte->registro);
    if (v_uf_empresa == "MS") escreveMS(arquivo);
    if (grf) escreveGRF(arquivo);
    escreve90(arquivo);

    arquivo.Concluir();
    Resultado = frame::ResultadoExportacao::Gerado;
    ui::dialogs().MessageDlg("Processamento Concluído!", ui::MsgDlgType::Information, ui::mbOK);
}
