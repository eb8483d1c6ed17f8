// A month of the EFD file built from nothing: fresh numbering, a scratch folder, the assessment of
// one month of company 1 (March 2024 unless the test says another) and the run of one layout (3.1.6
// unless told) that writes its file. The block tests of every layout share it.
#pragma once

#include "efd/v015-018/Bloco0_316.h"
#include "efd/v015-018/Leiaute316.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"
#include "efd/engine/Execucao.h"
#include "tests/efd/support/DuasLeituras.h"
#include "tests/efd/support/LeiautePublicado.h"
#include "tests/efd/support/Referencias.h"
#include "tests/efd/support/VerificaBloco9.h"
#include "tests/frame/FrameDbFixture.h"
#include "tests/support/Fixture.h"
#include "tests/support/Golden.h"
#include "tests/support/SmallDisk.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace efdtest {

// The text that stores an assessment of one month with no assessed values (the office of entity
// 900 as its accountant's) and returns its id.
inline std::string SqlApuracaoDoMes(int empresa, const std::string& inicio, const std::string& fim, int geraBlocoK = 0) {
    return "INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final,"
           " ano, mes, atividade_preponderante, nome_contador, cpf_contador, crc_contador, id_entidade_escritorio,"
           " valor_saida, valor_entrada, estorno_debito, estorno_credito, deducao, saldo_credor_periodo_anterior,"
           " saldo_devedor, imposto_recolher, saldo_credor_transportar, gera_bloco_k)"
           " VALUES (nextval('norda_fis.sq_apuracao_icms'), " +
           std::to_string(empresa) + ", 'P', '" + inicio + "', '" + fim + "', extract(year FROM DATE '" + inicio +
           "'), extract(month FROM DATE '" + inicio +
           "'), 0, 'MARTA ELISA CAVALCANTI', 52998224725, 'MS-012345/O-8', 900,"
           " 0, 0, 0, 0, 0, 0, 0, 0, 0, " + std::to_string(geraBlocoK) + ") RETURNING id_apuracao_icms";
}

// The texts that "&Apurar" and then "Fechar" the assessment `id` of the month ending on `fim`, the
// day after it: the file declares the totals the run counted from the documents, not typed ones.
inline std::vector<std::string> SqlsApuraEFecha(int id, const std::string& fim) {
    const std::string a = std::to_string(id), dia = "timestamp '" + fim + "' + interval '1 day ";
    return {"SELECT demo.apura_mes(" + a + ", " + dia + "9 hours')", "SELECT demo.fecha_mes(" + a + ", " + dia + "16 hours')"};
}

// The lines written under one line of a record (a document's), up to the next line of that record.
struct LinhasSob {
    std::vector<std::vector<std::string>> filhos;
    std::vector<std::vector<std::string>> de(const std::string& registro) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& f : filhos)
            if (f[0] == registro) out.push_back(f);
        return out;
    }
};

class Mes316Test : public frametest::FrameDbTest {
protected:
    // `tabelas`: what the test fills beyond the documents, emptied too (", a, b"); `sequencias`:
    // further sequences whose numbers the file carries.
    Mes316Test(std::string prefixoPasta, std::string tabelas = {}, std::vector<std::string> sequencias = {})
        : prefixoPasta_(std::move(prefixoPasta)), tabelas_(std::move(tabelas)), sequencias_(std::move(sequencias)) {}

    void SetUp() override {
        FrameDbTest::SetUp();
        // Fresh numbering: the participant, note and item numbers the file carries stay the same
        // whatever ran before.
        exec("TRUNCATE norda_fis.empresa, norda_ven.entidade, norda_nfe.nota_fiscal, norda_ven.produto,"
             " norda_mat.material, norda_mat.classificacao_fiscal" + tabelas_ + " CASCADE");
        std::vector<std::string> seqs{"norda_nfe.sq_nota_fiscal", "norda_nfe.sq_item_nota", "norda_fis.sq_apuracao_icms"};
        seqs.insert(seqs.end(), sequencias_.begin(), sequencias_.end());
        for (const auto& s : seqs) exec("SELECT setval('" + s + "', 1, false)");
        pasta = std::filesystem::temp_directory_path() / (prefixoPasta_ + std::to_string(::getpid()));
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directories(pasta);
    }
    void TearDown() override {
        std::filesystem::remove_all(pasta);
        FrameDbTest::TearDown();
    }

    // The layout the runs write (it outlives the test) and the month of the assessment, from its
    // first day ("2023-03-01").
    void usaLeiaute(const efd::Layout& leiaute, const std::string& primeiroDia) {
        leiaute_ = &leiaute;
        inicio_ = primeiroDia;
    }
    const efd::Layout& leiaute() const { return *leiaute_; }
    std::string inicio() const { return inicio_; }
    // The month's last day.
    std::string fim() const {
        const int ano = std::stoi(inicio_.substr(0, 4)), mes = std::stoi(inicio_.substr(5, 2));
        const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool bissexto = ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0);
        return inicio_.substr(0, 8) + std::to_string(dias[mes - 1] + (mes == 2 && bissexto ? 1 : 0));
    }

    void empresaPrincipal(const char* razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA") {
        fx.empresa({.codigo = 1, .razaoSocial = razaoSocial, .cnpj = "47391258000120"});
    }
    // The accountant's office, with the e-mail 0100 gives, and the assessment of the month of company 1.
    int insereApuracao(int geraBlocoK = 0) {
        exec("INSERT INTO norda_ven.entidade (codigo_entidade, nome, tipo_entidade, cpf_cnpj, cep, endereco, numero,"
             " bairro, id_cidade, email) VALUES (900, 'ESCRITORIO CONTABIL HORIZONTE S/S', 'J', '11.222.333/0001-81',"
             " '79002000', 'RUA DOM AQUINO', '210', 'CENTRO', 1, 'contato@horizontecontabil.com.br')"
             " ON CONFLICT DO NOTHING");
        return std::stoi(value(SqlApuracaoDoMes(1, inicio_, fim(), geraBlocoK)));
    }
    // The rows of the month's inconsistency report (the EFD run's lists) in the report's order, each
    // read as the columns `colunas`; with `colunaCodigo`, only the lists whose code column it titles.
    std::vector<std::vector<std::string>> relatorio(const std::vector<const char*>& colunas,
                                                    const std::string& colunaCodigo = {}) {
        db::Query q(database);
        q.SQL.SetText(SqlInconsistenciasEFD316());
        q.ParamByName("codigo_empresa").AsInteger(1);
        q.ParamByName("data_inicial").AsDateTime(*text::strToDateTime(inicio_));
        q.ParamByName("data_final").AsDateTime(*text::strToDateTime(fim()));
        q.Open();
        std::vector<std::vector<std::string>> out;
        for (q.First(); !q.Eof(); q.Next()) {
            if (!colunaCodigo.empty() && q.FieldByName("COLUNA_CODIGO").AsString() != colunaCodigo) continue;
            std::vector<std::string> l;
            for (const char* c : colunas) l.push_back(q.FieldByName(c).AsString());
            out.push_back(std::move(l));
        }
        return out;
    }
    // "&Apurar" and "Fechar" the month `id` the day after its end, once its documents are in.
    void apuraEFecha(int id) {
        for (const auto& sql : SqlsApuraEFecha(id, fim())) value(sql);
    }
    int apuracao(const char* razaoSocial = "FRIGORIFICO VALE DO ARARIPE LTDA") {
        empresaPrincipal(razaoSocial);
        return insereApuracao();
    }
    // A partial assessment of the first half of the month under the month `mes`, its id.
    std::string parcialDe(const std::string& mes) {
        const std::string parcial =
            value("INSERT INTO norda_fis.apuracao_icms (id_apuracao_icms, codigo_empresa, tipo, data_inicial, data_final)"
                  " VALUES (nextval('norda_fis.sq_apuracao_icms'), 1, 'P', '" + inicio_ + "', '" +
                  inicio_.substr(0, 8) + "15')"
                  " RETURNING id_apuracao_icms");
        exec("INSERT INTO norda_fis.relacionamento_apuracao_icms (id_apuracao_icms_principal, id_apuracao_icms_parcial)"
             " VALUES (" + mes + ", " + parcial + ")");
        return parcial;
    }

    // The cattle 1400 reads (its switch turned on in the assessment `id`): the cities' state codes,
    // the category of the producers' purchases in the state's table (MS000101) and one producer's
    // note issued on `emissao`, of one product in two units (450 kg, then one head).
    void gadoDoProdutor(int id, const std::string& emissao) {
        exec("UPDATE norda_fin.cidade SET codigo_gia = CAST(id_cidade AS varchar) WHERE uf = 'MS'");
        exec("UPDATE norda_fis.apuracao_icms SET gera_bloco_1400 = 1 WHERE id_apuracao_icms = " + std::to_string(id));
        exec("INSERT INTO norda_fis.parametro_livros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING");
        exec("INSERT INTO norda_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES"
             " (41, 'COMPRA DE GADO DE PRODUTOR')");
        exec("INSERT INTO norda_fis.parametro_dipam VALUES (1, 1, 41, NULL, 'MS000101')");
        const std::string boi = fx.produto({.descricao = "BOI GORDO", .unidade = "KG"});
        const long produtor = fx.entidade({.tipo = 'F', .nome = "JOAO PEDRO DE ALMEIDA"});
        exec("UPDATE norda_ven.entidade SET id_cidade = 2 WHERE codigo_entidade = " + std::to_string(produtor));
        const long gado = fx.notaEntrada({.empresa = 1, .entidade = produtor, .emissao = emissao})
                              .item({.produto = boi, .quantidade = "450", .valorUnitario = "10.00"})
                              .item({.produto = boi, .quantidade = "1", .valorUnitario = "4200.00"})
                              .id();
        exec("UPDATE norda_nfe.item_nota SET unidade_medida = 'UN' WHERE id_nota_fiscal = " + std::to_string(gado) +
             " AND numero_item = 2");
        exec("UPDATE norda_nfe.nota_fiscal SET origem = 'FE', sequencial_categoria_entrada = 41 WHERE id_nota_fiscal = " +
             std::to_string(gado));
    }

    // A producer's note the cattle order of a settlement holds: paper (model 4), electronic under the
    // company's own CNPJ (5, with its key) or of a rural property without a CNPJ (7).
    struct NotaDoProdutor {
        std::string numero;
        int modelo = 4;
        std::string serie = "1";
        std::string emissao;
        std::string cpfCnpj = "529.982.247-25";
        int cfop = 5101;
        std::string chave = {}; // none when empty
    };
    // Cattle settlement 1 of company 1: order 10 bought through the note `compra` (J), the note
    // `complemento` its price complement (C, category 7), and the producers' notes the order holds,
    // numbered from 1.
    void acertoDeGado(long compra, long complemento, const std::vector<NotaDoProdutor>& notasDoProdutor) {
        auto q = query("INSERT INTO norda_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_nota_fiscal)"
                       " VALUES (10, 1, :compra)");
        q->ParamByName("compra").AsInteger(compra);
        q->ExecSQL();
        exec("INSERT INTO norda_pec.acerto VALUES (1, 10)");
        q = query("INSERT INTO norda_pec.acerto_nota_fiscal VALUES (1, :compra, 'J', NULL), (1, :complemento, 'C', 7)");
        q->ParamByName("compra").AsInteger(compra);
        q->ParamByName("complemento").AsInteger(complemento);
        q->ExecSQL();
        int id = 0;
        // The texts go as variants: GCC 12 takes the inlined text binding of this loop for a read of
        // an uninitialised value in some files that include it.
        for (const auto& n : notasDoProdutor) {
            q = query("INSERT INTO norda_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado,"
                      " numero_nota_fiscal_produtor, modelo, serie, data_emissao, cpf_cnpj, cfop, chave_acesso)"
                      " VALUES (:id, 10, :numero, :modelo, :serie, :emissao, :cpf_cnpj, :cfop, :chave)");
            q->ParamByName("id").AsInteger(++id);
            q->ParamByName("numero").AsVariant(db::Variant(n.numero));
            q->ParamByName("modelo").AsInteger(n.modelo);
            q->ParamByName("serie").AsVariant(db::Variant(n.serie));
            q->ParamByName("emissao").AsVariant(db::Variant(n.emissao));
            q->ParamByName("cpf_cnpj").AsVariant(db::Variant(n.cpfCnpj));
            q->ParamByName("cfop").AsInteger(n.cfop);
            q->ParamByName("chave").AsVariant(db::Variant(n.chave));
            q->ExecSQL();
        }
    }

    efd::ParametrosExecucao parametros(int id) const {
        efd::ParametrosExecucao p;
        p.codigoEmpresa = 1;
        p.idApuracao = id;
        p.dataInicial = *text::strToDateTime(inicio_);
        p.dataFinal = *text::strToDateTime(fim());
        p.caminho = (pasta / "EFD-1.txt").string();
        p.opcoes[efd316::kCodigoFinalidade] = 0;
        p.opcoes[efd316::kEnviarInventario] = std::string("N");
        if (inventario) {
            efd316::OpcoesInventario o = *inventario;
            if (!o.dataBase) o.dataBase = p.dataFinal;
            efd316::IncluiOpcoesInventario(p, o);
        }
        return p;
    }
    std::string gera(int id) { return GeraNasDuasLeituras(*leiaute_, database, parametros(id)); }
    // The file of assessment `id`, which passes the block-9 check, its COD_VER's field counts and the
    // reference check.
    std::string geraVerificado(int id) {
        const std::string a = gera(id);
        EXPECT_TRUE(Bloco9Consistente(a));
        EXPECT_TRUE(CamposDoLeiaute(a));
        EXPECT_EQ(NaoDeclarados(a), std::vector<std::string>{});
        return a;
    }
    // The month through the layout in use and through `outro` (an older layout's parent, say) over the
    // same days; each file passes the block-9 and field-count checks.
    std::pair<std::string, std::string> geraTambemPor(int id, const efd::Layout& outro) {
        const efd::Layout* proprio = leiaute_;
        std::pair<std::string, std::string> arquivos;
        arquivos.first = gera(id);
        leiaute_ = &outro;
        arquivos.second = gera(id);
        leiaute_ = proprio;
        for (const std::string* arquivo : {&arquivos.first, &arquivos.second}) {
            EXPECT_TRUE(efdtest::Bloco9Consistente(*arquivo));
            EXPECT_TRUE(efdtest::CamposDoLeiaute(*arquivo));
        }
        return arquivos;
    }

    // A source read for the month, and how often one run opens it: once per walk of its parent
    // (twice when block 0's participants pre-pass walks the parent too).
    struct LidaDoMes {
        const char* fonte;
        int aberturas;
    };
    // Each source is read for the month, has lines in the month `id` (gera compares them with the
    // reads per parent) and is opened as often as it says in one run.
    void verificaLidasDoMes(int id, const std::vector<LidaDoMes>& lidas) {
        const auto p = parametros(id);
        std::map<std::string, int> aberturas;
        efd::Execucao::AoAbrir = [&](const std::string& fonte, db::Query&) { ++aberturas[fonte]; };
        struct Solta {
            ~Solta() { efd::Execucao::AoAbrir = nullptr; }
        } solta;
        efd::Execucao(*leiaute_, database, p).Executa();
        const std::string arquivo = testsupport::readFile(p.caminho);
        for (const auto& l : lidas) {
            const efd::Registro& r = leiaute_->registro(l.fonte);
            ASSERT_TRUE(r.doMes) << l.fonte;
            EXPECT_FALSE(linhas(arquivo, r.codigo).empty()) << l.fonte;
            EXPECT_EQ(aberturas[l.fonte], l.aberturas) << l.fonte;
        }
    }

    // A C100 line and the lines written under it up to the next C100.
    struct Nota : LinhasSob {
        std::vector<std::string> c100;
    };
    static std::vector<Nota> notas(const std::string& arquivo) {
        std::vector<Nota> out;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty()) continue;
            if (l[0] == "C100")
                out.push_back({{}, l});
            else if (!out.empty() && l[0].size() == 4 && l[0][0] == 'C' && l[0][1] == '1')
                out.back().filhos.push_back(l);
        }
        return out;
    }
    // A D100 line and the lines of its group written under it up to the next D100.
    struct DocumentoD100 : LinhasSob {
        std::vector<std::string> d100;
    };
    // The file's transport documents by number (NUM_DOC).
    static std::map<std::string, DocumentoD100> documentos(const std::string& arquivo) {
        std::map<std::string, DocumentoD100> out;
        DocumentoD100* atual = nullptr;
        for (const auto& l : efdtest::Linhas(arquivo)) {
            if (l.empty()) continue;
            if (l[0] == "D100")
                atual = &(out[l[8]] = DocumentoD100{{}, l});
            else if (atual && l[0].size() == 4 && l[0][0] == 'D' && l[0][1] == '1')
                atual->filhos.push_back(l);
            else
                atual = nullptr;
        }
        return out;
    }
    // The fields (REG first) of each line of one record.
    static std::vector<std::vector<std::string>> linhas(const std::string& arquivo, const std::string& registro) {
        auto todas = efdtest::Linhas(arquivo);
        std::erase_if(todas, [&](const auto& l) { return l.empty() || l[0] != registro; });
        return todas;
    }
    // Whether some line of the record has `valor` in its field `campo` (REG is field 0).
    static bool temLinha(const std::string& arquivo, const std::string& registro, std::size_t campo,
                         const std::string& valor) {
        for (const auto& l : linhas(arquivo, registro))
            if (l.size() > campo && l[campo] == valor) return true;
        return false;
    }

    testsupport::Fixture fx;
    std::filesystem::path pasta;
    // Block H's options of the runs (without a base date: the month's last day); none: block H off.
    std::optional<efd316::OpcoesInventario> inventario;

private:
    const efd::Layout* leiaute_ = &efd316::Leiaute316();
    std::string inicio_ = "2024-03-01";
    std::string prefixoPasta_;
    std::string tabelas_;
    std::vector<std::string> sequencias_;
};

}  // namespace efdtest
