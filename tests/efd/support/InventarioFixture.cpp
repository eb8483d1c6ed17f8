#include "tests/efd/support/InventarioFixture.h"

#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace efdtest {

Inventario MontaInventario(testsupport::Fixture& fx, const std::function<void(const std::string&)>& exec,
                           const std::string& ano) {
    Inventario i;
    exec("INSERT INTO norda_mat.familia (codigo_familia, descricao, imprime_inventario)"
         " VALUES (1, 'CARNES', 1), (2, 'INSUMOS', 1), (3, 'USO E CONSUMO', 0)");
    i.carne = fx.produto({.descricao = "CONTRAFILE BOVINO RESFRIADO"});
    i.sal = fx.material({.descricao = "SAL GROSSO", .unidade = "KG", .ncm = "25010019", .tipoItem = 1});
    const long luva = fx.material({.descricao = "LUVA NITRILICA", .unidade = "PC", .ncm = "40151900", .tipoItem = 7});
    exec("UPDATE norda_mat.material SET tipo_material = 'P', codigo_familia = 1"
         " WHERE codigo_material = (SELECT codigo_material FROM norda_ven.produto WHERE codigo_produto = '" +
         i.carne + "')");
    exec("UPDATE norda_mat.material SET tipo_material = 'M', codigo_familia = 2, custo_mercado = 1.85"
         " WHERE codigo_material = " +
         std::to_string(i.sal));
    exec("UPDATE norda_mat.material SET tipo_material = 'M', codigo_familia = 3 WHERE codigo_material = " +
         std::to_string(luva));
    i.armazem = fx.entidade({.nome = "ARMAZENS FRIGORIFICOS DOURADOS LTDA"});
    exec("INSERT INTO norda_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa, terceiros,"
         " id_entidade) VALUES (10, 'CAMARA 1', 1, 0, NULL), (20, 'ARMAZEM DOURADOS', 2, 1, " +
         std::to_string(i.armazem) + ")");
    exec("INSERT INTO norda_mat.estoque (codigo_almoxarifado, codigo_material)"
         " SELECT a, m FROM (VALUES (10), (20)) x(a), (SELECT codigo_material AS m FROM norda_mat.material) y");
    exec("INSERT INTO norda_mat.saldo_almoxarifado (codigo_almoxarifado, codigo_material, data, quantidade)"
         " SELECT 10, codigo_material, timestamp '" + ano + "-03-01', 1250.5 FROM norda_ven.produto WHERE codigo_produto "
         "= '" +
         i.carne +
         "'"
         " UNION ALL SELECT 20, codigo_material, '" + ano + "-02-01', 800.25 FROM norda_ven.produto"
         "  WHERE codigo_produto = '" +
         i.carne +
         "'"
         " UNION ALL SELECT 10, " +
         std::to_string(i.sal) + ", '" + ano + "-03-10', 340" + " UNION ALL SELECT 10, " + std::to_string(luva) +
         ", '" + ano + "-03-10', 25");
    exec("INSERT INTO norda_pcp.custo_produto (codigo_produto, data, custo) VALUES ('" + i.carne +
         "', '" + ano + "-01-01', 31.4567), ('" + i.carne + "', '" + ano + "-04-01', 35)");
    return i;
}

void VerificaTravaBlocoK(TF_ExportacaoEFD& f, bool travado) {
    const efd316::EditorInventario& e = *f.Inventario;
    EXPECT_EQ(e.chkRegistroH010->Checked(), !travado);
    EXPECT_EQ(e.chkRegistroH010->Enabled(), !travado);
    EXPECT_EQ(e.b_AdicionaProduto->isVisibleTo(&f), !travado);
    EXPECT_EQ(e.cxGrid1DBTableView1->Editing(), !travado);
    EXPECT_TRUE(e.SpeedButton1->Enabled());
    EXPECT_TRUE(e.GroupBox1->isVisibleTo(&f));
    EXPECT_EQ(f.Height(), 657);
}

void Carrega(efd316::EditorInventario& e, ui::ScriptedDialogs& dialogs, int opcao) {
    e.cxRadioGroup3->SetItemIndex(opcao);
    const char* const perguntas[] = {kSobrepor, kTrazer, kApagar};
    dialogs.expectConfirmation(perguntas[opcao]).answer(ui::mrYes);
    e.SpeedButton1Click(nullptr);
}

void VerificaCargaQueFalha(TF_ExportacaoEFD& f, ui::ScriptedDialogs& dialogs, db::Database& banco, long sal,
                           const std::function<std::vector<std::string>()>& guardado) {
    efd316::EditorInventario& e = *f.Inventario;
    const auto falha = [&banco](const std::string& item) {
        db::Query q(banco);
        q.SQL.SetText("SELECT set_config('norda.falhar', :falhar, false)");
        q.ParamByName("falhar").AsString(item);
        q.Open();
    };
    Carrega(e, dialogs, 0);
    const auto antes = guardado();
    banco.Execute("UPDATE norda_pcp.custo_produto SET custo = 40");
    falha("inventario_efd:M" + std::to_string(sal));
    e.cxRadioGroup3->SetItemIndex(0);
    dialogs.expectConfirmation(kSobrepor).answer(ui::mrYes);
    EXPECT_ANY_THROW(e.SpeedButton1Click(nullptr));
    falha("");
    EXPECT_EQ(guardado(), antes);
    EXPECT_FALSE(banco.InTransaction());
}

} // namespace efdtest
