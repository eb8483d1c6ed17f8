#include "efd/v015-018/Leiaute316.h"

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Bloco1_316.h"
#include "efd/v015-018/BlocoC_316.h"
#include "efd/v015-018/BlocoD_316.h"
#include "efd/v015-018/BlocoE_316.h"
#include "efd/v015-018/BlocoGH_316.h"
#include "efd/v015-018/BlocoK_316.h"
#include "efd/v015-018/Nomes316.h"
#include "efd/v015-018/Recursos2012.h"
#include "efd/engine/Execucao.h"
#include "frame/GrupoEmpresas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <stdexcept>
#include <utility>

namespace efd316 {

namespace {

using efd::Bloco;

} // namespace

// ---------------------------------------------------------------------------------------------
// Block 0

// Only for an industrial establishment (activity 0).
std::string SqlRegistro0002(const efd::Layout&) {
    return R"(
SELECT '0002' AS reg, coalesce(a.efd_clas_estab_ind, '0') AS clas_estab_ind
  FROM norda_fis.apuracao_icms a
 WHERE a.id_apuracao_icms = :id_apuracao_icms
   AND coalesce(a.atividade_preponderante, 0) = 0
)";
}

std::string SqlRegistro0005(const efd::Layout&) {
    return R"(
SELECT '0005' AS reg,
       e.nome_fantasia AS fantasia,
       e.cep,
       e.endereco,
       e.numero AS num,
       CAST(NULL AS varchar) AS compl,
       e.bairro,
       nullif(trim(e.fone), '') AS fone,
       nullif(trim(e.fax), '') AS fax,
       e.email
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa
 WHERE a.id_apuracao_icms = :id_apuracao_icms
)";
}

// The accountant of the assessment and the accounting office. No row when the assessment is
// missing or its company has no CEP or city: the run's guard stops there.
std::string SqlRegistro0100(const efd::Layout& l) {
    // The office's document whatever its kind (k0100DoEscritorio), else only a legal entity's; the
    // accountant's e-mail alone, else the office's when the accountant has none.
    const bool doEscritorio = l.temRecurso(k0100DoEscritorio);
    return R"(
SELECT '0100' AS reg,
       a.nome_contador AS nome,
       a.cpf_contador AS cpf,
       translate(a.crc_contador, './- ', '') AS crc,
       )" + std::string(doEscritorio ? "o.cpf_cnpj" : "CASE WHEN o.tipo_entidade = 'J' THEN o.cpf_cnpj END") + R"( AS cnpj,
       o.cep,
       o.endereco,
       o.numero AS num,
       o.complemento AS compl,
       o.bairro,
       nullif(regexp_replace(o.telefone, '[^0-9]', '', 'g'), '') AS fone,
       nullif(regexp_replace(o.fax, '[^0-9]', '', 'g'), '') AS fax,
       coalesce((SELECT min(x.email)
                   FROM norda_ven.entidade x
                  WHERE a.cpf_contador IS NOT NULL
                    AND length(regexp_replace(x.cpf_cnpj, '[^0-9]', '', 'g')) BETWEEN 1 AND 11
                    AND lpad(regexp_replace(x.cpf_cnpj, '[^0-9]', '', 'g'), 11, '0')
                        = lpad(CAST(a.cpf_contador AS varchar), 11, '0')))" + (doEscritorio ? "" : ",\n                o.email") + R"() AS email,
       coalesce(oc.codigo_municipio_ibge, ci.codigo_municipio_ibge) AS cod_mun
  FROM norda_fis.apuracao_icms a
  JOIN norda_fis.empresa e ON e.codigo_empresa = a.codigo_empresa
  JOIN norda_fin.cep c ON c.cep = e.cep
  JOIN norda_fin.cidade ci ON ci.id_cidade = c.id_cidade
  LEFT JOIN norda_ven.entidade o ON o.id_entidade = a.id_entidade_escritorio
  LEFT JOIN norda_fin.cidade oc ON oc.id_cidade = o.id_cidade
 WHERE a.id_apuracao_icms = :id_apuracao_icms
)";
}

// ---------------------------------------------------------------------------------------------
// Block 1

std::string SqlRegistro1010(const efd::Layout&) {
    return R"(
SELECT '1010' AS reg, CAST(:IND_EXP AS varchar) AS ind_exp, 'N' AS ind_ccrf, 'N' AS ind_comb, 'N' AS ind_usina,
       CAST(:IND_VA AS varchar) AS ind_va, 'N' AS ind_ee, CAST(:IND_CART AS varchar) AS ind_cart,
       CAST(:IND_FORM AS varchar) AS ind_form, 'N' AS ind_aer, 'N' AS ind_giaf1, 'N' AS ind_giaf3,
       'N' AS ind_giaf4, 'N' AS ind_rest_ressarc_compl_icms
)";
}

// ---------------------------------------------------------------------------------------------
// Checks before the file, for the inconsistency report: they stop nothing.

// Outgoing ECF notes whose series no ECF device has.
std::string SqlValidaRegistroC400(const efd::Layout&) {
    return "SELECT DISTINCT v.sequencial_nota AS sequencial_nota_saida"
           "  FROM pg_temp.efd_nota_saida_mes v"
           " WHERE v.codigo_empresa IN (" +
           SqlEscopo() +
           ")"
           "   AND v.registro_efd = 'C400'"
           "   AND v.data_emissao >= CAST(:data_inicial AS timestamp)"
           "   AND v.data_emissao < CAST(:data_final AS timestamp) + interval '1 day'"
           "   AND NOT EXISTS (SELECT 1 FROM norda_fin.pdv p WHERE p.serie_nota = v.serie)"
           " ORDER BY 1";
}

namespace {

// Incoming notes of a record group with a rate difference and a book observation, of a company
// that writes their adjustment (`chave` = 1), whose adjustment code is found neither on the note
// nor on its category.
std::string validaDifal(const std::string& grupo, const std::string& chave) {
    return "SELECT DISTINCT v.sequencial_nota AS sequencial_nota_entrada"
           "  FROM pg_temp.efd_nota_entrada_mes v"
           "  JOIN norda_fis.empresa e ON e.codigo_empresa = v.codigo_empresa"
           "  LEFT JOIN norda_mat.categoria_nota_entrada c"
           "         ON c.sequencial_categoria_entrada = v.sequencial_categoria_entrada"
           " WHERE v.codigo_empresa IN (" +
           SqlEscopo() +
           ")"
           "   AND v.registro_efd = '" +
           grupo +
           "'"
           "   AND v.data_saida_entrada >= CAST(:data_inicial AS timestamp)"
           "   AND v.data_saida_entrada < CAST(:data_final AS timestamp) + interval '1 day'"
           "   AND v.cod_sit NOT IN ('02', '03', '04', '05')"
           "   AND coalesce(v.valor_icms_diferencial, 0) > 0"
           "   AND EXISTS (SELECT 1 FROM norda_fis.observacao_livro o WHERE o.id_nota_fiscal = v.id_nota_fiscal)"
           "   AND e." +
           chave +
           " = 1"
           "   AND coalesce(nullif(trim(v.cod_ajuste_difal), ''), nullif(trim(c.codigo_ajuste_dif_aliquota), ''))"
           "       IS NULL"
           " ORDER BY 1";
}

} // namespace

std::string SqlValidaRegistroC197(const efd::Layout&) {
    return validaDifal("C100", "gerar_registro_c197");
}

std::string SqlValidaRegistroD197(const efd::Layout&) {
    return validaDifal("D100", "gerar_registro_d197");
}

std::string MensagemCreditoPresumidoDuasVezes(const std::string& item, const std::string& nota) {
    return "O crédito presumido do item " + item + " da nota " + nota +
           " sairia duas vezes no arquivo, no Registro C197 e no Registro E111. Desmarque \"Gera Registro E111\""
           " ou \"Gera Registro C197\" nos parâmetros da apuração.";
}

std::string MensagemCreditoPresumidoNaoInformado(const std::string& item, const std::string& nota) {
    return "O crédito presumido do item " + item + " da nota " + nota +
           " entra na apuração (\"Gera ajuste automático em Outros Créditos - Registro E110\") sem Registro C197"
           " nem Registro E111 que o informe. Marque \"Gera Registro E111\", ou \"Gera Registro C197\" com o"
           " código de ajuste do documento no item.";
}

std::string MensagemCreditoPresumidoNaoLancado(const std::string& item, const std::string& nota) {
    return "O crédito presumido do item " + item + " da nota " + nota +
           " sairia no Registro C197 sem entrar na apuração. Marque \"Gera ajuste automático em Outros Créditos -"
           " Registro E110\" ou desmarque \"Gera Registro C197\" nos parâmetros da apuração.";
}

// The outgoing lines with presumed credit the run counts (the registration group's, in the period),
// in the run's order, with what the assessment's switches do with each: the run enters it under
// "Outros Créditos", C197 writes it (the note's own code, as C197 takes it), E111 lists the entry.
std::string SqlValidaCreditoPresumido(const efd::Layout&) {
    return R"(
SELECT s.documento, s.numero_item,
       CASE WHEN coalesce(a.saida_credito_registro_e110, 0) = 1 THEN 1 ELSE 0 END AS lancado,
       CASE WHEN coalesce(a.gera_registro_c197, 0) = 1 AND nullif(trim(s.cod_ajuste_credito_presumido), '') IS NOT NULL
                 AND s.aliquota_credito_presumido > 0 AND s.valor_credito_presumido > 0
                 AND s.data_emissao >= TIMESTAMP '2019-03-01'
            THEN 1 ELSE 0 END AS no_c197,
       CASE WHEN coalesce(a.saida_registro_e111, 0) = 1 THEN 1 ELSE 0 END AS no_e111
  FROM norda_fis.apuracao_icms a
 CROSS JOIN LATERAL pkg_apuracao_icms.saidas_periodo(
           a, pkg_apuracao_icms.empresas_grupo(CAST(a.codigo_empresa AS integer), 1)) s
 WHERE a.id_apuracao_icms = :id_apuracao_icms AND coalesce(s.valor_credito_presumido, 0) <> 0
 ORDER BY s.data_emissao, s.documento, s.numero_item
)";
}

namespace {

// A sale's presumed credit is in the assessment's balance once, and the file must report it once:
// under C197 where the layout writes it there and the switch and the note's code send it, under
// E111 where its entry is listed (every entry, where the layout lists them all). A setting that
// reports a credit twice, leaves an entered one unreported, or writes one the run never entered
// stops the run before the file is written, naming the switches to change.
void guardaCreditoPresumido(efd::Execucao& e) {
    const efd::Layout& l = e.layout();
    if (!l.temRecurso(kC197CreditoPresumido)) return;
    const bool todosNoE111 = l.temRecurso(kE111TodosOsItens) || !l.temRecurso(kE111ItensReportados);
    std::string mensagem;
    e.Percorre("Q_ValidaCreditoPresumido", [&](db::Query& q) {
        if (!mensagem.empty()) return;
        const bool lancado = q.FieldByName("LANCADO").AsInteger() == 1;
        const int vezes = q.FieldByName("NO_C197").AsInteger() +
                          (lancado && (todosNoE111 || q.FieldByName("NO_E111").AsInteger() == 1) ? 1 : 0);
        const std::string item = q.FieldByName("NUMERO_ITEM").AsString();
        const std::string nota = q.FieldByName("DOCUMENTO").AsString();
        if (vezes > 1) mensagem = MensagemCreditoPresumidoDuasVezes(item, nota);
        else if (lancado && vezes == 0) mensagem = MensagemCreditoPresumidoNaoInformado(item, nota);
        else if (!lancado && vezes > 0) mensagem = MensagemCreditoPresumidoNaoLancado(item, nota);
    });
    // The refusal reaches the clerk as the run's error, after "Erro ao tentar gerar o arquivo!".
    if (!mensagem.empty()) throw std::runtime_error(mensagem);
}

// A check walks its source and lists the notes it finds under a scratch key.
Passo validacao(const std::string& fonte, int chave, const std::string& coluna) {
    return Passo::trabalho(fonte, [fonte, chave, coluna](efd::Execucao& e) {
        e.Percorre(fonte, [&](db::Query& q) {
            efd::IncluiClausulaIN(e.Banco(), chave, db::Variant(), q.FieldByName(coluna).AsVariant());
        });
    });
}

std::string constante(const std::string& codigo, const std::string& valor) {
    return "SELECT '" + codigo + "' AS reg, '" + valor + "' AS ind_mov";
}

Layout monta() {
    Layout l;
    l.nome = "3.1.6";
    l.trecho(kEscopoEmpresas, frame::SqlGrupoEmpresas("codigo_empresa"));
    l.recurso(kC190ReducaoDesonerada)
        .recurso(kD197AjustesDaObservacao)
        .recurso(kCteOs)
        .recurso(kAjustesDeEnergia)
        .recurso(k1400SaidasComDipam)
        .recurso(k1601OrigensDaEmpresa)
        .recurso(k1601CreditosBancarios)
        .recurso(k1601SoEmpresasQueGeram)
        .recurso(k1400EntradasDeSuprimentos)
        .recurso(k1400EntradasComDipam)
        .recurso(k1400CidadeDaPropriedade)
        .recurso(k1100DeclaracaoDaInvoice)
        .recurso(k1100NaturezaDaExportacao)
        .recurso(k1110PassoSoIndiretas)
        .recurso(kE210DebitoEspecialST)
        .recurso(kE111AutomaticosPorTipo)
        .recurso(kFundeinfraAParte)
        .recurso(kE116CodigosDaEmpresa)
        .recurso(kE111ItensReportados)
        .recurso(kE111DescricaoDoFeef)
        .recurso(kE116FundosReportados);
    l.recurso(k0150AgenciasBancarias).recurso(k0150NomeEm60).recurso(k0460ObservacoesCfe).recurso(kAjustesCat66);
    l.recurso(k0460TextoInteiro).recurso(k0150ProdutorDaEntrada).recurso(k0150DocumentoDaNota);
    l.recurso(kC197IcmsDesonerado).recurso(kC100TotalRegimeEspecial);
    l.recurso(k0150InscricaoProdutorDaNota).recurso(k0200UnidadeDaLinha).recurso(k0220UnidadesDasLinhas);
    l.recurso(k0210SoComBlocoKCompleto);
    l.recurso(kC113DevolucoesDaEmpresa).recurso(kC170Arredonda).recurso(kC197CreditoPresumido);
    l.recurso(kAjusteDifalDaNota).recurso(kC500SaidasPorModelo).recurso(kD100MunicipiosDasSaidas);
    l.recurso(kC800AnuladoSemValores);
    l.recurso(kD100InutilizacoesTodas).recurso(kD100MunicipiosDoCte).recurso(kD100InutilizadasAoFim);
    l.recurso(kD101Entradas).recurso(kD195TextoAparado);
    l.recurso(kC197Fundersul).recurso(kC197DifalPelaEmpresa).recurso(kC197DifalSomado);
    l.recurso(kC113AcertosEConsumidor).recurso(kC113ProdutorSemModelo7)
        .recurso(kC140AdiantamentoAParte).recurso(kC170MovimentoEConta);
    l.recurso(k0200AjustesDifalC197).recurso(k0200AjustesFundersulC197).recurso(k0200AjustesD197);
    l.recurso(k0200GeneroDoMaterial).recurso(k0190UnidadeDoMaterial).recurso(kE310FcpApartado).recurso(kE300EstadosDo0015).recurso(kD100D500Conta).recurso(kE311PorCodigo);
    l.recurso(kCiapParcelasAtivas).recurso(kK220OrdensDeReclassificacao).recurso(kK220TransformacoesDeProduto);
    // Key 92 is cleared too: left from earlier runs it made K292 read other runs' joint products.
    l.chavesLimpas = {2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 77, 92};

    const auto apur = std::vector<efd::Parametro>{{"id_apuracao_icms", efd::apuracao()}};

    // Block 0. The layout writes its code from 2024 on and "017" for a period that starts before.
    l.codVer("018");
    l.com(Registro0000("CASE WHEN a.data_inicial >= TIMESTAMP '2024-01-01' THEN " + std::string(kCodVerDoLeiaute) +
                       " ELSE '017' END"));
    l.com(Registro::de("0001", "Q_Registro0001", constante("0001", "0"), Campos::texto(2), Laco::LinhaSemTeste));
    Registro r0002 = Registro::de("0002", "Q_Registro0002", SqlRegistro0002(l), Campos::formatados({F::text(), F::zeroPadded(2)}),
                                  Laco::LinhaSeHouver);
    r0002.parametros = apur;
    l.com(r0002);
    Registro r0005 =
        Registro::de("0005", "Q_Registro0005", SqlRegistro0005(l),
                     Campos::formatados({F::text(), F::text(60), F::zeroPadded(8), F::text(60), F::text(10),
                                         F::text(60), F::text(60), F::digits(10), F::digits(10), F::text()}),
                     Laco::LinhaSeHouver);
    r0005.parametros = apur;
    l.com(r0005);
    Registro r0100 = Registro::de("0100", "Q_Registro0100", SqlRegistro0100(l),
                                  Campos::formatados({F::text(), F::text(100), F::digits(11), F::text(15), F::digits(),
                                                      F::text(8), F::text(60), F::text(10), F::text(60), F::text(60),
                                                      F::text(11), F::text(11), F::text(100), F::zeroPadded(7)}),
                                  Laco::LinhaSeHouver);
    r0100.parametros = apur;
    l.com(r0100);
    DeclaraBloco0(l);

    // Block B: no data, always (IND_DAD 1).
    l.com(Registro::de("B001", "Q_RegistroB001", "SELECT 'B001' AS reg, '1' AS ind_dad", Campos::texto(2),
                       Laco::LinhaSemTeste));

    DeclaraBlocoC(l);
    DeclaraBlocoD(l);

    DeclaraBlocosGH(l);

    DeclaraBlocoK(l);

    DeclaraBlocoE(l);

    // Block K closes through its own record, with its line count.
    Registro rK990 =
        Registro::de("K990", "Q_RegistroK990", "SELECT 'K990' AS reg, CAST(:qtd_lin_k AS integer) AS qtd_lin_k",
                     Campos::texto(2), Laco::LinhaSemTeste);
    rK990.parametros = {{"qtd_lin_k", [](efd::Execucao& e) { return db::Variant(e.LinhasBloco() + 1); }}};
    l.com(rK990);

    Registro r1010 = Registro::de("1010", "Q_Registro1010", SqlRegistro1010(l), Campos::texto(14), Laco::LinhaSemTeste);
    for (const char* ind : {"IND_EXP", "IND_VA", "IND_CART", "IND_FORM"})
        r1010.parametros.push_back({ind, efd::constante("N")});
    l.com(r1010);
    DeclaraBloco1(l);

    const auto periodo = std::vector<efd::Parametro>{
        {"codigo_empresa", efd::empresa()}, {"data_inicial", efd::dataInicial()}, {"data_final", efd::dataFinal()}};
    for (auto [fonte, sql] : {std::pair{"Q_ValidaRegistroC400", SqlValidaRegistroC400(l)},
                              std::pair{"Q_ValidaRegistroC197", SqlValidaRegistroC197(l)},
                              std::pair{"Q_ValidaRegistroD197", SqlValidaRegistroD197(l)}}) {
        Registro r = Registro::de("", fonte, sql, Campos::texto(0));
        r.parametros = periodo;
        l.com(r);
    }

    l.preparacao = {validacao("Q_ValidaRegistroC400", 12, "SEQUENCIAL_NOTA_SAIDA"),
                    validacao("Q_ValidaRegistroC197", 16, "SEQUENCIAL_NOTA_ENTRADA"),
                    validacao("Q_ValidaRegistroD197", 16, "SEQUENCIAL_NOTA_ENTRADA")};
    // The run's guard: without the company's address there is no file to write.
    l.preparacao.push_back(Passo::trabalho("guarda0100", [](efd::Execucao& e) {
        if (!e.TemLinhas("Q_Registro0100")) {
            ui::dialogs().MessageDlg(kSemConfiguracao, ui::MsgDlgType::Error, ui::mbOK);
            ui::Abort();
        }
    }));
    Registro credito = Registro::de("", "Q_ValidaCreditoPresumido", SqlValidaCreditoPresumido(l), Campos::texto(0));
    credito.parametros = apur;
    l.com(credito);
    l.preparacao.push_back(Passo::trabalho("guardaCreditoPresumido", guardaCreditoPresumido));
    l.preparacao.push_back(Passo::trabalho(kLimpaListas, [](efd::Execucao& e) {
        e.LimpaChave(kChaveContas);
        e.LimpaChave(kChave1100SemNotas);
    }));
    l.preparacao.push_back(PassoAjustesSemCodigo());
    l.preparacao.push_back(Passo::trabalho(kPrePassoBlocoH, PrePassoBlocoH));

    l.blocos = {
        Bloco{"0", PassosBloco0(), {}, {}},
        Bloco{"B", {Passo::registro("Q_RegistroB001")}, {}, {}},
        Bloco{"C", PassosBlocoC(), {}, {}},
        Bloco{"D", PassosBlocoD(), {}, {}},
        Bloco{"E", PassosBlocoE(), {}, {}},
        Bloco{"G", PassosBlocoG(), {}, {}},
        Bloco{"H", PassosBlocoH(), {}, {}},
        Bloco{"K", PassosBlocoK(), "Q_RegistroK990", {}},
        Bloco{"1", PassosBloco1(), {}, {}},
    };
    l.passo(PrePassoC160());
    l.passo(PrePassoBlocoK());
    l.passo(PrePasso1400());
    l.passo(PrePasso1601());
    l.passo(PrePasso1100());
    l.passo(PrePassoE113());
    return l;
}

} // namespace

const Layout& Leiaute316() {
    static const Layout layout = monta();
    return layout;
}

void ReconstroiFontes(efd::Layout& l) {
    using Fonte = std::string (*)(const efd::Layout&);
    static const std::pair<const char*, Fonte> fontes[] = {
        {"Q_inscricao_estadual_0015", SqlInscricoes0015},
        {"Q_Inscricao_0150", SqlInscricoes0150},
        {"Q_Registro0100", SqlRegistro0100},
        {"Q_Registro0190", SqlRegistro0190},
        {"Q_Registro0200", SqlRegistro0200},
        {"Q_Registro0300", SqlRegistro0300},
        {"Q_Registro0210", SqlRegistro0210},
        {"Q_Registro0300", SqlRegistro0300},
        {"Q_Registro0450", SqlRegistro0450},
        {"Q_Registro0460", SqlRegistro0460},
        {"Q_Registro0500", SqlRegistro0500},
        {"Q_Registro0600", SqlRegistro0600},
        {"Q_RegistroC100", SqlRegistroC100},
        {"Q_RegistroC101", SqlRegistroC101},
        {"Q_RegistroC110", SqlRegistroC110},
        {"Q_RegistroC113", SqlRegistroC113},
        {"Q_RegistroC114", SqlRegistroC114},
        {"Q_RegistroC115", SqlRegistroC115},
        {"Q_RegistroC116", SqlRegistroC116},
        {"Q_RegistroC140", SqlRegistroC140},
        {"Q_RegistroC141", SqlRegistroC141},
        {"Q_RegistroC160", SqlRegistroC160},
        {"Q_RegistroC170", SqlRegistroC170},
        {"Q_RegistroC172", SqlRegistroC172},
        {"Q_RegistroC190", SqlRegistroC190},
        {"Q_RegistroC195", SqlRegistroC195},
        {"Q_RegistroC197", SqlRegistroC197},
        {"Q_RegistroC400", SqlRegistroC400},
        {"Q_RegistroC410", SqlRegistroC410},
        {"Q_RegistroC420", SqlRegistroC420},
        {"Q_RegistroC460", SqlRegistroC460},
        {"Q_RegistroC470", SqlRegistroC470},
        {"Q_RegistroC490", SqlRegistroC490},
        {"Q_RegistroC500", SqlRegistroC500},
        {"Q_RegistroC510", SqlRegistroC510},
        {"Q_RegistroC590", SqlRegistroC590},
        {"Q_RegistroC800", SqlRegistroC800},
        {"Q_RegistroD100", SqlRegistroD100},
        {"Q_RegistroD101", SqlRegistroD101},
        {"Q_RegistroD190", SqlRegistroD190},
        {"Q_RegistroD195", SqlRegistroD195},
        {"Q_RegistroD197", SqlRegistroD197},
        {"Q_RegistroD500", SqlRegistroD500},
        {"Q_RegistroE110", SqlRegistroE110},
        {"Q_RegistroE111", SqlRegistroE111},
        {"Q_RegistroE115", SqlRegistroE115},
        {"Q_RegistroE116", SqlRegistroE116},
        {"Q_RegistroE210", SqlRegistroE210},
        {"Q_RegistroE220", SqlRegistroE220},
        {"Q_RegistroE250", SqlRegistroE250},
        {"Q_RegistroE300", SqlRegistroE300},
        {"Q_RegistroE310", SqlRegistroE310},
        {"Q_RegistroE311", SqlRegistroE311},
        {"Q_RegistroG110", SqlRegistroG110},
        {"Q_RegistroG125", SqlRegistroG125},
        {"Q_RegistroG130", SqlRegistroG130},
        {"Q_RegistroH005_H010", SqlRegistroH010},
        {"Q_RegistroK200", SqlRegistroK200},
        {"Q_RegistroK220", SqlRegistroK220},
        {"Q_RegistroK230", SqlRegistroK230},
        {"Q_RegistroK235", SqlRegistroK235},
        {"Q_RegistroK250", SqlRegistroK250},
        {"Q_RegistroK255", SqlRegistroK255},
        {"Q_RegistroK292", SqlRegistroK292},
        {"Q_Registro1100", SqlRegistro1100},
        {"Q_Registro1105", SqlRegistro1105},
        {"Q_Registro1400", SqlRegistro1400},
        {"Q_Registro1710", SqlRegistro1710},
        {"Q_Registro1600", SqlRegistro1600},
        {"Q_Registro1601", SqlRegistro1601},
    };
    // An older layout may lack some of them.
    for (const auto& [fonte, sql] : fontes)
        if (l.tem(fonte)) l.sql(fonte, sql(l));
}

} // namespace efd316
