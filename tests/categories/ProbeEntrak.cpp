// The main window of the test build of libentrak.so: a list of the "2" family over a small table
// the tests make (norda.probe_categoria), its editor, and what the plug-in took over from the host
// (language, registered contract units). Its key handler counts keys and fails on "e".
#include "categories/C_DetailGrid2.h"
#include "categories/C_EntryGrid2.h"
#include "platform/db/DataSource.h"
#include "platform/db/UpdateSql.h"
#include "platform/i18n/Language.h"
#include "platform/soap/Registry.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/StdControls.h"
#include "plugins/entrak/EntrakPlugin.h"

#include <stdexcept>
#include <string>

namespace categories {

namespace {

class TF_ProbeEditor : public TF_DetailGrid2 {
public:
    TF_ProbeEditor(ui::Component* owner, db::DataSource& fonte) : TF_DetailGrid2(owner, "F_ProbeEditor") {
        SetCaption("Categoria");
        edtCodigo = new ui::DBEdit(this, "edtCodigo", &fonte, "CODIGO");
        edtCodigo->SetBounds(8, 48, 80, 21);
        edtNome = new ui::DBEdit(this, "edtNome", &fonte, "NOME");
        edtNome->SetBounds(8, 76, 200, 21);
    }
    ui::DBEdit* edtCodigo;
    ui::DBEdit* edtNome;
};

class TF_ProbeCategorias : public TF_EntryGrid2 {
public:
    explicit TF_ProbeCategorias(ui::Component* owner) : TF_EntryGrid2(owner, "F_Categoria_Nota_Entrada") {
        SetCaption("Categoria Nota Entrada");
        SetClientWidth(500);
        SetClientHeight(300);
        Q_Categoria.Name = "MainTable";
        Q_Categoria.SQL = "SELECT CODIGO, NOME FROM norda.probe_categoria ORDER BY CODIGO";
        Q_Categoria.CachedUpdates = true;
        Q_Categoria.UpdateObject = &Upd_Categoria;
        Upd_Categoria.InsertSQL = "INSERT INTO norda.probe_categoria (codigo, nome) VALUES (:CODIGO, :NOME)";
        Upd_Categoria.ModifySQL = "UPDATE norda.probe_categoria SET nome = :NOME WHERE codigo = :OLD_CODIGO";
        Upd_Categoria.DeleteSQL = "DELETE FROM norda.probe_categoria WHERE codigo = :OLD_CODIGO";
        DS_Categoria.SetDataSet(&Q_Categoria);
        MainTable = &Q_Categoria;

        auto* painel = new ui::Panel(this, "Panel_Probe");
        painel->SetAlign(ui::Align::Bottom);
        painel->SetHeight(30);
        lblIdioma = new ui::Label(painel, "lblIdioma", std::to_string(i18n::Dispatcher::Main().ActiveLanguage()));
        lblIdioma->SetBounds(8, 8, 30, 16);
        // The contract units this library's registries hold, in the order they registered.
        std::string unidades;
        for (const std::string& u : soap::Registries::Global().InitialisedUnits())
            unidades += (unidades.empty() ? "" : ",") + u;
        lblContratos = new ui::Label(painel, "lblContratos", unidades);
        lblContratos->SetBounds(40, 8, 80, 16);
        lblTeclas = new ui::Label(painel, "lblTeclas", "0");
        lblTeclas->SetBounds(130, 8, 40, 16);

        DBGrid1 = new ui::DBGrid(this, "DBGrid1");
        DBGrid1->SetAlign(ui::Align::Client);
        DBGrid1->CreateColumn("colCodigo", "CODIGO", "Código", 60);
        DBGrid1->CreateColumn("colNome", "NOME", "Nome", 200);
        DBGrid1->SetDataSource(&DS_Categoria);
        Grid = DBGrid1;

        // One more distinct statement than the layer keeps prepared on a connection.
        btnMuitas = new ui::SpeedButton(painel, "btnMuitas", "Muitas");
        btnMuitas->SetBounds(180, 4, 60, 22);
        btnMuitas->OnClick = [](ui::Object*) {
            for (int i = 0; i <= 500; ++i) {
                db::Query q("Data_Base");
                q.SQL = "SELECT " + std::to_string(i) + " AS consulta_entrak";
                q.Open();
            }
        };

        editor = ui::CreateForm<TF_ProbeEditor>(this, DS_Categoria);
        B_Novo->OnClick = [this](ui::Object*) { editor->NovoRegistro(Q_Categoria); };
    }
    ~TF_ProbeCategorias() override { DS_Categoria.SetDataSet(nullptr); }

    void FormKeyPress(ui::Object* Sender, char32_t& Key) override {
        if (Key == U'e') throw std::runtime_error("entrak: tecla com erro");
        lblTeclas->SetCaption(std::to_string(std::stoi(lblTeclas->Caption()) + 1));
        TF_EntryGrid2::FormKeyPress(Sender, Key);
    }

    db::UpdateSql Upd_Categoria;
    db::Query Q_Categoria{"Data_Base"};
    db::DataSource DS_Categoria;
    ui::DBGrid* DBGrid1;
    ui::Label* lblIdioma;
    ui::Label* lblContratos;
    ui::Label* lblTeclas;
    ui::SpeedButton* btnMuitas;
    TF_ProbeEditor* editor;
};

} // namespace

ui::Form* CriaJanelaPrincipalEntrak(ui::Component* owner) {
    return ui::CreateForm<TF_ProbeCategorias>(owner);
}

} // namespace categories
