#pragma once
// entrak's main window: the list of the categories of incoming invoices. It owns the category row:
// the defaults of a new one and the checks before any save (some of which read the editor's
// boxes, so the list and its editor go together).

#include "categories/C_EntryGrid2.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menus.h"

#include <string_view>
#include <vector>

class TF_Categoria_Nota_Entrada_Detalhe;

// The 107 columns the list writes, as the table has them.
const std::vector<std::string_view>& ColunasCategoriaNotaEntrada();

class TF_Categoria_Nota_Entrada : public TF_EntryGrid2 {
public:
    explicit TF_Categoria_Nota_Entrada(ui::Component* owner);
    ~TF_Categoria_Nota_Entrada() override;
    std::string ClassName() const override { return "TF_Categoria_Nota_Entrada"; }

    db::Query Q_Categoria{"Data_Base"};
    db::UpdateSql Upd_Categoria;
    db::DataSource DSQ_Categoria{Q_Categoria};
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu2;
    TF_Categoria_Nota_Entrada_Detalhe* F_Categoria_Nota_Entrada_Detalhe = nullptr;

    void FormCreate(ui::Object* Sender) override;
    void FormDestroy(ui::Object* Sender) override;
    virtual void B_NovoClick(ui::Object* Sender);
    void B_AlteraClick(ui::Object* Sender) override;
    void B_ExcluiClick(ui::Object* Sender) override;
    void B_PrintClick(ui::Object* Sender) override;
    virtual void DBGrid1DblClick(ui::Object* Sender);
    virtual void Q_CategoriaAfterInsert(db::Query& DataSet);
    virtual void Q_CategoriaBeforePost(db::Query& DataSet);

private:
    TF_Categoria_Nota_Entrada_Detalhe& editor() const;
};
