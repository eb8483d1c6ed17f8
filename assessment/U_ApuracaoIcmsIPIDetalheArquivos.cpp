// The "Arquivos" group of the workbench: the proposed file names, the checks of each generate
// button, the start of the exporter through the factory, and the stamps and stored file of a run
// that generated its file.
#include "assessment/U_ApuracaoIcmsIPI.h"
#include "assessment/U_ApuracaoIcmsIPIDetalhe.h"
#include "frame/GrupoEmpresas.h"
#include "frame/U_RotinasBanco.h"
#include "platform/db/Transaction.h"
#include "platform/text/Format.h"
#include "platform/text/Strings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* kInformacao = ".:: Informação ::.";
constexpr const char* kAdvertencia = ".:: Advertência ::.";

constexpr const char* kSqlValidaOps =
    R"(SELECT t.id_tabela_pcp || '-' || to_char(t.data_programacao, 'DD/MM/YYYY') AS op
  FROM norda_pcp.tabela_pcp t
  JOIN norda_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao
 WHERE t.data_programacao BETWEEN :data_inicial AND :data_final
   AND t.situacao <> 'C'
   AND t.codigo_empresa IN ()";
constexpr const char* kSqlValidaOpsFim = R"()
   AND t.data_fechamento IS NULL
   AND t.data_programacao + l.dias_producao < :data
 ORDER BY t.data_programacao, t.id_tabela_pcp)";

// The two launchers' first checks: a company and a file to write.
bool empresaECaminhoInformados(int codigoEmpresa, const std::string& caminhoArquivo) {
    if (codigoEmpresa <= 0) {
        ui::dialogs().MessageBox("É necessário informar a empresa!", kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    if (text::Trim(caminhoArquivo).empty()) {
        TF_ApuracaoIcmsIPIDetalhe::informa("Por favor especifique o arquivo antes de continuar.");
        return false;
    }
    return true;
}

std::string leArquivo(const std::string& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    std::ostringstream bytes;
    if (f) bytes << f.rdbuf();
    if (!f) throw std::runtime_error("Não foi possível ler o arquivo gerado \"" + caminho + "\".");
    return bytes.str();
}

// The exporter reads the workbench through the assessment's interface while it runs.
struct Iniciando {
    explicit Iniciando(exportacao::FormulariosApuracao* f) : anterior(exportacao::formulariosApuracao()) {
        exportacao::setFormulariosApuracao(f);
    }
    ~Iniciando() { exportacao::setFormulariosApuracao(anterior); }
    exportacao::FormulariosApuracao* anterior;
};

} // namespace

void TF_ApuracaoIcmsIPIDetalhe::montaArquivos() {
    GrpArquivo = new ui::GroupBox(TabSheet4, "GrpArquivo", "Arquivos");
    GrpArquivo->SetBounds(8, 112, 690, 116);
    PgcArquivos = new ui::PageControl(GrpArquivo, "PgcArquivos");
    PgcArquivos->SetAlign(ui::Align::Client);
    db::DataSource* ds = &lista().DS_MainTable;
    auto aba = [&](const char* nome, const char* titulo, const char* caminho, ui::Edit*& edit, const char* diretorio,
                   ui::SpeedButton*& escolhe, const char* gerar, const char* legenda, ui::SpeedButton*& gera,
                   const char* arquivo) {
        auto* t = new ui::TabSheet(PgcArquivos, nome, titulo);
        (new ui::Label(t, std::string("lblSalvarEm") + arquivo, "Salvar em"))->SetBounds(8, 10, 60, 16);
        edit = new ui::Edit(t, caminho);
        edit->SetBounds(70, 6, 440, 21);
        escolhe = new ui::SpeedButton(t, diretorio, "...");
        escolhe->SetBounds(514, 5, 25, 23);
        gera = new ui::SpeedButton(t, gerar, legenda);
        gera->SetBounds(546, 4, 120, 25);
        (new ui::Label(t, std::string("lblUltimaGeracao") + arquivo, "Última geração"))->SetBounds(8, 42, 90, 16);
        const std::string sufixo = arquivo;
        (new ui::DBText(t, "DBTextUsuarioGeracao" + sufixo, ds, "USUARIO_GERACAO_" + sufixo))
            ->SetBounds(104, 42, 150, 16);
        (new ui::DBText(t, "DBTextDataGeracao" + sufixo, ds, "DATA_GERACAO_" + sufixo))->SetBounds(260, 42, 150, 16);
        return t;
    };
    TbsEFD = aba("TbsEFD", "EFD", "EdtSalvarEmEFD", EdtSalvarEmEFD, "b_diretorioEFD", b_diretorioEFD, "SpeedButton10",
                 "G&erar Arquivo", SpeedButton10, "EFD");
    TbsSintegra = aba("TbsSintegra", "Sintegra", "EdtSalvarEmSintegra", EdtSalvarEmSintegra, "b_diretorioSintegra",
                      b_diretorioSintegra, "SpeedButton12", "Gerar &Arquivo", SpeedButton12, "SINTEGRA");
    TbsGIA = aba("TbsGIA", "GIA", "EdtSalvarEmGIA", EdtSalvarEmGIA, "b_diretorioGIA", b_diretorioGIA,
                 "b_GerarArquivoGIA", "Gerar &Arquivo", b_GerarArquivoGIA, "GIA");
    tbsDMA = aba("tbsDMA", "DMA", "EdtSalvarEmDma", EdtSalvarEmDma, "b_diretorioDMA", b_diretorioDMA,
                 "b_GerarArquivoDMA", "Gerar &Arquivo", b_GerarArquivoDMA, "DMA");
    tbsDIME = aba("tbsDIME", "DIME", "EdtSalvarEmDIME", EdtSalvarEmDIME, "b_diretorioDIME", b_diretorioDIME,
                  "b_GerarArquivoDIME", "Gerar &Arquivo", b_GerarArquivoDIME, "DIME");
    TbsPGVAT = aba("TbsPGVAT", "PGVAT", "EdtSalvarEmPGVAT", EdtSalvarEmPGVAT, "b_diretorioPGVAT", b_diretorioPGVAT,
                   "b_GerarArquivoPGVAT", "Gerar &Arquivo", b_GerarArquivoPGVAT, "PGVAT");
    tbsDIEF = aba("tbsDIEF", "DIEF", "edtSalvarEmDIEF", edtSalvarEmDIEF, "b_DiretorioDIEF", b_DiretorioDIEF,
                  "b_GerarArquivoDIEF", "Gerar &Arquivo", b_GerarArquivoDIEF, "DIEF");

    SaveDialog1 = new ui::SaveDialog(this, "SaveDialog1");
    SaveDialog1->DefaultExt = "TXT";
    SaveDialog1->Filter = "Arquivo Texto (*.txt)|*.TXT|Todos (*.*)|*.*";
    // The clerk's own folder: this workstation has no "C:\".
    if (const char* home = std::getenv("HOME")) SaveDialog1->InitialDir = home;

    ui::on(b_diretorioEFD->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_diretorioEFDClick);
    ui::on(b_diretorioSintegra->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_diretorioSintegraClick);
    ui::on(b_diretorioGIA->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_diretorioGIAClick);
    ui::on(b_diretorioDMA->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_diretorioDMAClick);
    ui::on(b_diretorioDIME->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_diretorioDIMEClick);
    ui::on(b_diretorioPGVAT->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_diretorioPGVATClick);
    ui::on(b_DiretorioDIEF->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_DiretorioDIEFClick);
    ui::on(SpeedButton10->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::SpeedButton10Click);
    ui::on(SpeedButton12->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::SpeedButton12Click);
    ui::on(b_GerarArquivoGIA->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoGIAClick);
    ui::on(b_GerarArquivoDMA->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDMAClick);
    ui::on(b_GerarArquivoDIME->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDIMEClick);
    ui::on(b_GerarArquivoPGVAT->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoPGVATClick);
    ui::on(b_GerarArquivoDIEF->OnClick, this, &TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDIEFClick);

    Q_ValidaOps.Name = "Q_ValidaOps";
    Q_ValidaOps.SQL = std::string(kSqlValidaOps) + frame::SqlGrupoEmpresas("codigo_empresa") + kSqlValidaOpsFim;
}

// ---- What the exporters read.

db::Query& TF_ApuracaoIcmsIPIDetalhe::QryEmpresa() {
    return lista().QryEmpresa;
}

db::Variant TF_ApuracaoIcmsIPIDetalhe::EmpresaEscolhida() {
    return lista().cmbEmpresa->KeyValue();
}

std::string TF_ApuracaoIcmsIPIDetalhe::SalvarEm(std::string_view edit) {
    auto* e = Find<ui::Edit>(std::string(edit));
    return e ? e->Text() : std::string();
}

// ---- Proposed names.

std::string TF_ApuracaoIcmsIPIDetalhe::mesInicial() {
    return text::FormatDateTime("mm", MainTable->FieldByName("DATA_INICIAL").AsDateTime());
}

void TF_ApuracaoIcmsIPIDetalhe::escolheArquivo(ui::Edit* edit, const std::string& nome) {
    SaveDialog1->FileName = nome;
    if (SaveDialog1->Execute()) edit->SetText(SaveDialog1->FileName);
}

void TF_ApuracaoIcmsIPIDetalhe::b_diretorioEFDClick(ui::Object*) {
    escolheArquivo(EdtSalvarEmEFD, "EFD-" + mesInicial() + ".txt");
}

void TF_ApuracaoIcmsIPIDetalhe::b_diretorioSintegraClick(ui::Object*) {
    // Characters 4 and 5 of the short date text.
    const std::string data = text::dateToStr(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    escolheArquivo(EdtSalvarEmSintegra, "Sintegra-" + data.substr(3, 2) + ".txt");
}

void TF_ApuracaoIcmsIPIDetalhe::b_diretorioGIAClick(ui::Object*) {
    escolheArquivo(EdtSalvarEmGIA, "NOVAGIA-" + mesInicial() + ".txt");
}

void TF_ApuracaoIcmsIPIDetalhe::b_diretorioDMAClick(ui::Object*) {
    escolheArquivo(EdtSalvarEmDma, "ADMA.txt");
}

void TF_ApuracaoIcmsIPIDetalhe::b_diretorioDIMEClick(ui::Object*) {
    escolheArquivo(EdtSalvarEmDIME, "DIME.txt");
}

void TF_ApuracaoIcmsIPIDetalhe::b_diretorioPGVATClick(ui::Object*) {
    escolheArquivo(EdtSalvarEmPGVAT, "PGVAT-" + mesInicial() + ".txt");
}

void TF_ApuracaoIcmsIPIDetalhe::b_DiretorioDIEFClick(ui::Object*) {
    escolheArquivo(edtSalvarEmDIEF, "DIEF.txt");
}

// ---- The common steps.

void TF_ApuracaoIcmsIPIDetalhe::informa(const std::string& texto) {
    ui::dialogs().MessageBox(texto, kInformacao, ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TF_ApuracaoIcmsIPIDetalhe::verificaPermissao() {
    // The buttons are locked for a user who may only look; a click that reaches here anyway stops.
    if (SomenteLeitura()) {
        ui::dialogs().MessageBox(MsgSemPermissaoAlterar, kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        ui::Abort();
    }
}

void TF_ApuracaoIcmsIPIDetalhe::verificaFechada(const std::string& arquivo) {
    if (!MainTable->FieldByName("DATA_FECHAMENTO").IsNull()) return;
    informa("Atenção! Para gerar o Arquivo " + arquivo +
            " é necessário que a Apuração ICMS para este período esteja Fechada! Por favor, verifique! ");
    ui::Abort();
}

void TF_ApuracaoIcmsIPIDetalhe::verificaCaminho(ui::Edit* edit, const char* texto) {
    if (!text::Trim(edit->Text()).empty()) return;
    informa(texto);
    if (edit->CanFocus()) edit->SetFocus();
    ui::Abort();
}

void TF_ApuracaoIcmsIPIDetalhe::gravaPendente() {
    const auto estado = MainTable->State();
    if (estado == db::DataSetState::Edit || estado == db::DataSetState::Insert) Grava();
}

exportacao::Pedido TF_ApuracaoIcmsIPIDetalhe::pedido(const std::string& caminho) {
    exportacao::Pedido p;
    p.idApuracaoIcms = static_cast<int>(MainTable->FieldByName("ID_APURACAO_ICMS").AsInteger());
    p.codigoEmpresa = static_cast<int>(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    p.geraBloco1010 = static_cast<int>(MainTable->FieldByName("GERA_BLOCO_1010_EFD_FISCAL").AsInteger());
    p.dataInicial = MainTable->FieldByName("DATA_INICIAL").AsDateTime();
    p.dataFinal = MainTable->FieldByName("DATA_FINAL").AsDateTime();
    p.contaContabil = MainTable->FieldByName("CODIGO_CONTA_CONTABIL").AsVariant();
    p.ufEmpresa = lista().QryEmpresa.FieldByName("UF").AsString();
    p.caminhoArquivo = caminho;
    return p;
}

exportacao::Execucao TF_ApuracaoIcmsIPIDetalhe::executa(exportacao::Declaracao tipo, const exportacao::Pedido& p,
                                                        const std::string& codigo) {
    const exportacao::Entrada* entrada = Exportadores->Busca(tipo, codigo);
    if (!entrada) {
        informa(exportacao::SemExportador(exportacao::NomeDeclaracao(tipo), codigo));
        return {};
    }
    Iniciando iniciando(this);
    return entrada->executa(this, p);
}

void TF_ApuracaoIcmsIPIDetalhe::gravaGeracao(const std::string& tipo, const std::string& caminho,
                                             const exportacao::Execucao& execucao) {
    // Only a run that produced its file is stamped; a file already at the path is never taken for it.
    if (execucao.resultado != exportacao::Resultado::Gerado) {
        if (MainTable->Active() && MainTable->State() == db::DataSetState::Browse) MainTable->Edit();
        return;
    }

    std::string coluna;
    if (tipo == "EFD")
        coluna = "ARQUIVO_EFD_FISCAL";
    else if (tipo == "GIA" || tipo == "SINTEGRA" || tipo == "PGVAT")
        coluna = "ARQUIVO_" + tipo;
    std::optional<db::Blob> arquivo;
    if (!coluna.empty()) arquivo = db::Blob{leArquivo(text::Trim(caminho))};

    db::Field& usuario = MainTable->FieldByName("USUARIO_GERACAO_" + tipo);
    db::Field& data = MainTable->FieldByName("DATA_GERACAO_" + tipo);
    db::Field& conta = MainTable->FieldByName("CODIGO_CONTA_CONTABIL");
    const db::Variant usuarioAntes = usuario.AsVariant(), dataAntes = data.AsVariant(), contaAntes = conta.AsVariant();
    const std::string versao = MainTable->FieldByName("VERSAO_EFD").AsString();
    const bool copiaConta = tipo == "EFD" && (versao == "008" || versao == "009") && execucao.contaContabil;

    const auto estado = MainTable->State();
    if (estado != db::DataSetState::Edit && estado != db::DataSetState::Insert) MainTable->Edit();
    usuario.AsString(RetornaUsuario());
    data.AsDateTime(RetornaDataServidor());
    if (copiaConta) conta.AsVariant(*execucao.contaContabil);

    // The stored file goes in the transaction of the row's save, after the row's own update.
    auto depois = OnCommit;
    OnCommit = [&](bool excluindo) {
        if (depois) depois(excluindo);
        if (!arquivo) return;
        db::Query q("Data_Base");
        q.SQL =
            "UPDATE NORDA_FIS.APURACAO_ICMS SET " + coluna + " = :ARQUIVO WHERE ID_APURACAO_ICMS = :ID_APURACAO_ICMS";
        q.ParamByName("ARQUIVO").AsBlob(*arquivo);
        q.ParamByName("ID_APURACAO_ICMS").AsVariant(MainTable->FieldByName("ID_APURACAO_ICMS").AsVariant());
        q.ExecSQL();
    };
    try {
        Grava();
    } catch (...) {
        OnCommit = depois;
        // Nothing of this generation stays for a later save to pick up.
        if (MainTable->Active()) {
            if (MainTable->State() == db::DataSetState::Browse) MainTable->Edit();
            usuario.AsVariant(usuarioAntes);
            data.AsVariant(dataAntes);
            conta.AsVariant(contaAntes);
        }
        throw;
    }
    OnCommit = depois;
    MainTable->Edit();
}

// ---- EFD.

int TF_ApuracaoIcmsIPIDetalhe::contaInconsistencias(const std::string& filtro, bool contingencia) {
    db::Query q("Data_Base");
    q.SQL = std::string("SELECT COUNT(1) TOTAL FROM NORDA_FIS.PKG_INCONSISTENCIA_FISCAL.PPL_INCONSISTENCIA_FISCAL("
                        ":P_CODIGO_EMPRESA, :P_DATA_INICIAL, :P_DATA_FINAL, :P_CONSOLIDAR_EMPRESA_CNPJ) "
                        "WHERE APURACAO = 'ICMS/IPI'") +
            (contingencia    ? " AND FORMA_EMISSAO IN ('Contigencia', 'SCAN', 'DPEC', 'FS-DA')"
             : filtro == "S" ? " AND nvl(FORMA_EMISSAO, ' ') NOT IN ('Contigencia', 'SCAN', 'DPEC', 'FS-DA')"
                             : "");
    q.ParamByName("P_CODIGO_EMPRESA").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    q.ParamByName("P_DATA_INICIAL").AsDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    q.ParamByName("P_DATA_FINAL").AsDateTime(MainTable->FieldByName("DATA_FINAL").AsDateTime());
    q.ParamByName("P_CONSOLIDAR_EMPRESA_CNPJ").AsInteger(1);
    q.Open();
    return static_cast<int>(q.FieldByName("TOTAL").AsInteger());
}

bool TF_ApuracaoIcmsIPIDetalhe::ExisteDocumentoInconsistente(const std::string& Filtro) {
    return contaInconsistencias(Filtro, false) >= 1;
}

bool TF_ApuracaoIcmsIPIDetalhe::ExisteDocumentoContingencia() {
    return contaInconsistencias({}, true) >= 1;
}

void TF_ApuracaoIcmsIPIDetalhe::verificaOrdensProducao() {
    const text::DateParts h = text::splitDateTime(RetornaDataServidor());
    const text::DateTime hoje = text::makeDateTime(h.year, h.month, h.day);
    const text::DateParts f = text::splitDateTime(MainTable->FieldByName("DATA_FINAL").AsDateTime());
    const text::DateTime fim = text::makeDateTime(f.year, f.month, f.day);
    if (!(hoje > fim && MainTable->FieldByName("GERA_BLOCO_K").AsInteger() == 1)) return;
    Q_ValidaOps.Close();
    Q_ValidaOps.ParamByName("data_inicial").AsDateTime(MainTable->FieldByName("DATA_INICIAL").AsDateTime());
    Q_ValidaOps.ParamByName("data_final").AsDateTime(MainTable->FieldByName("DATA_FINAL").AsDateTime());
    Q_ValidaOps.ParamByName("codigo_empresa").AsInteger(MainTable->FieldByName("CODIGO_EMPRESA").AsInteger());
    Q_ValidaOps.ParamByName("data").AsDateTime(hoje);
    Q_ValidaOps.Open();
    std::string ops;
    for (int n = 0; !Q_ValidaOps.Eof(); Q_ValidaOps.Next()) {
        ops += (ops.empty() ? "" : ", ") + Q_ValidaOps.FieldByName("OP").AsString();
        // The tenth order closes the list, with or without more behind it.
        if (++n == 10) {
            ops += " e mais ...";
            break;
        }
    }
    Q_ValidaOps.Close();
    if (ops.empty()) return;
    ui::dialogs().MessageBox("Atenção! Para gerar o Arquivo EFD com a opção \"Gera Bloco K\" ativo é necessário que "
                             "as Ordens de Produção do Período da Apuração estejam Fechadas!\r OPs: " +
                                 ops,
                             kAdvertencia, ui::MB_OK | ui::MB_ICONERROR);
    ui::Abort();
}

void TF_ApuracaoIcmsIPIDetalhe::verificaEmailContador() {
    if (MainTable->FieldByName("VERSAO_EFD").AsString() != "007") return;
    const db::Field& escritorio = MainTable->FieldByName("ID_ENTIDADE_ESCRITORIO");
    if (escritorio.IsNull()) {
        informa("Atenção! Na versão 007 do EFD é obrigatório informar o email do contador e por isso tem que ser "
                "preechido o campo \"Escritório Contabilidade\" na aba \"Parâmetros\"! Por favor, reabra a apuração e "
                "verifique! ");
        ui::Abort();
    }
    db::Query q("Data_Base");
    q.SQL = "SELECT trim(e_mail) AS email FROM norda_ven.entidade WHERE id_entidade = :id_entidade";
    q.ParamByName("id_entidade").AsVariant(escritorio.AsVariant());
    q.Open();
    if (q.IsEmpty() || q.FieldByName("EMAIL").IsNull()) {
        informa("Atenção! Na versão 007 do EFD é obrigatório informar o email do contador! Por favor, verifique o "
                "cadastro de entidade do contador informado nos Parâmetros! ");
        ui::Abort();
    }
}

void TF_ApuracaoIcmsIPIDetalhe::SpeedButton10Click(ui::Object*) {
    verificaPermissao();
    // 1.
    if (ExisteDocumentoInconsistente("S")) {
        informa("Não é possível gerar o arquivo EFD. O período possui Notas \"Em Digitação\" e \"Em Processamento\" ! "
                "Favor verificar as notas com problema, apurar e tentar novamente!");
        return;
    }
    // 2.
    if (ExisteDocumentoContingencia() &&
        ui::dialogs().MessageBox("Encontramos notas em Contingência no período não autorizadas! Deseja continuar? ",
                                 kAdvertencia, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        ui::Abort();
    // 3.
    verificaFechada("EFD");
    // 4.
    verificaOrdensProducao();
    // 5.
    verificaEmailContador();
    // 6.
    gravaPendente();
    // 7.
    const exportacao::Pedido p = pedido(EdtSalvarEmEFD->Text());
    const exportacao::Execucao execucao =
        GerenciarExportacaoEFD(p.idApuracaoIcms, p.codigoEmpresa, p.geraBloco1010, p.dataInicial, p.dataFinal,
                               MainTable->FieldByName("VERSAO_EFD").AsString(), EdtSalvarEmEFD->Text());
    // 8.
    gravaGeracao("EFD", EdtSalvarEmEFD->Text(), execucao);
}

exportacao::Execucao TF_ApuracaoIcmsIPIDetalhe::GerenciarExportacaoEFD(int idApuracaoIcms, int codigoEmpresa,
                                                                       int geraBloco1010, text::DateTime dataInicial,
                                                                       text::DateTime dataFinal,
                                                                       const std::string& versaoEFD,
                                                                       const std::string& caminhoArquivo) {
    if (!empresaECaminhoInformados(codigoEmpresa, caminhoArquivo)) return {};
    const exportacao::Entrada* entrada = Exportadores->EFD(versaoEFD);
    if (!entrada) {
        informa(exportacao::SemExportador("EFD", versaoEFD));
        return {};
    }
    exportacao::Pedido p = pedido(caminhoArquivo);
    p.idApuracaoIcms = idApuracaoIcms;
    p.codigoEmpresa = codigoEmpresa;
    p.geraBloco1010 = geraBloco1010;
    p.dataInicial = dataInicial;
    p.dataFinal = dataFinal;
    Iniciando iniciando(this);
    return entrada->executa(this, p);
}

// ---- The declarations.

void TF_ApuracaoIcmsIPIDetalhe::SpeedButton12Click(ui::Object*) {
    verificaPermissao();
    verificaFechada("SINTEGRA");
    verificaCaminho(EdtSalvarEmSintegra, "Por favor especifique o caminho do arquivo antes de continuar.");
    gravaPendente();
    const auto execucao = executa(exportacao::Declaracao::Sintegra, pedido(text::Trim(EdtSalvarEmSintegra->Text())));
    gravaGeracao("SINTEGRA", EdtSalvarEmSintegra->Text(), execucao);
}

void TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoGIAClick(ui::Object*) {
    verificaPermissao();
    verificaFechada("GIA");
    verificaCaminho(EdtSalvarEmGIA, "Por favor especifique o caminho do arquivo antes de continuar.");
    gravaPendente();
    exportacao::Pedido p = pedido(text::Trim(EdtSalvarEmGIA->Text()));
    // Outside MS and MT the file needs nothing more from the clerk: generated without the window.
    p.direto = p.ufEmpresa != "MS" && p.ufEmpresa != "MT";
    const bool v0210 = lista().QryEmpresa.FieldByName("VERSAO_PREF").AsString() == "0210";
    const auto execucao = executa(v0210 ? exportacao::Declaracao::GIA0210 : exportacao::Declaracao::GIA, p);
    gravaGeracao("GIA", EdtSalvarEmGIA->Text(), execucao);
}

void TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDMAClick(ui::Object*) {
    verificaPermissao();
    verificaFechada("DMA");
    gravaPendente();
    verificaCaminho(EdtSalvarEmDma, "Por favor especifique o arquivo antes de continuar.");
    exportacao::Pedido p = pedido(EdtSalvarEmDma->Text());
    p.direto = true;
    const auto execucao = executa(exportacao::Declaracao::DMA, p);
    gravaGeracao("DMA", EdtSalvarEmDma->Text(), execucao);
}

void TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDIMEClick(ui::Object*) {
    verificaPermissao();
    verificaFechada("DIME");
    gravaPendente();
    verificaCaminho(EdtSalvarEmDIME, "Por favor especifique o arquivo antes de continuar.");
    const auto execucao = executa(exportacao::Declaracao::DIME, pedido(EdtSalvarEmDIME->Text()));
    gravaGeracao("DIME", EdtSalvarEmDIME->Text(), execucao);
}

exportacao::Execucao TF_ApuracaoIcmsIPIDetalhe::GerenciarExportacaoPGVAT(int idApuracaoIcms, int codigoEmpresa,
                                                                         text::DateTime dataInicial,
                                                                         text::DateTime dataFinal,
                                                                         const std::string& versaoEFD,
                                                                         const std::string& caminhoArquivo) {
    if (!empresaECaminhoInformados(codigoEmpresa, caminhoArquivo)) return {};
    exportacao::Pedido p = pedido(caminhoArquivo);
    p.idApuracaoIcms = idApuracaoIcms;
    p.codigoEmpresa = codigoEmpresa;
    p.dataInicial = dataInicial;
    p.dataFinal = dataFinal;
    return executa(exportacao::Declaracao::PGVAT, p, versaoEFD);
}

void TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoPGVATClick(ui::Object*) {
    verificaPermissao();
    verificaFechada("PGVAT");
    gravaPendente();
    const exportacao::Pedido p = pedido(EdtSalvarEmPGVAT->Text());
    const auto execucao =
        GerenciarExportacaoPGVAT(p.idApuracaoIcms, p.codigoEmpresa, p.dataInicial, p.dataFinal,
                                 MainTable->FieldByName("VERSAO_PGVAT").AsString(), EdtSalvarEmPGVAT->Text());
    gravaGeracao("PGVAT", EdtSalvarEmPGVAT->Text(), execucao);
}

void TF_ApuracaoIcmsIPIDetalhe::b_GerarArquivoDIEFClick(ui::Object*) {
    verificaPermissao();
    verificaFechada("DIEF");
    gravaPendente();
    verificaCaminho(edtSalvarEmDIEF, "Por favor especifique o arquivo antes de continuar.");
    // The DIEF window stamps the row and stores its file itself.
    executa(exportacao::Declaracao::DIEF, pedido(edtSalvarEmDIEF->Text()));
}
