#include "tests/declarations/common/BancadaSupport.h"

#include "platform/ui/Form.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace bancadatest {

void GeraNaBancada(std::unique_ptr<TF_ApuracaoIcmsIPI>& lista, exportacao::Fabrica& fabrica, int empresa, int id,
                   const std::function<void(TF_ApuracaoIcmsIPIDetalhe&)>& clica,
                   const std::function<void(QWidget*)>& modal) {
    lista.reset(ui::CreateForm<TF_ApuracaoIcmsIPI>(nullptr));
    lista->FormShow(nullptr);
    ASSERT_TRUE(lista->QryEmpresa.Locate("CODIGO_EMPRESA", db::Variant(empresa)));
    ASSERT_TRUE(lista->MainTable->Locate("ID_APURACAO_ICMS", db::Variant(id)));
    bool rodou = false;
    // The list shows the workbench modally: the steps run in its loop.
    QTimer::singleShot(0, [&] {
        auto& d = *lista->Detalhe;
        d.Exportadores = &fabrica;
        QTimer espia;
        QObject::connect(&espia, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() == "F_ApuracaoIcmsIPIDetalhe") return;
            if (const ui::Form* f = ui::Form::of(w); f && !f->Shown()) return;
            espia.stop();
            if (modal)
                modal(w);
            else
                ADD_FAILURE() << "a window over the workbench: " << w->objectName().toStdString();
            if (w->isVisible()) w->close();
        });
        espia.start(10);
        try {
            clica(d);
        } catch (const ui::SilentAbort&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "in the workbench: " << e.what();
        }
        espia.stop();
        rodou = true;
        d.Cancela();
        d.Close();
    });
    lista->B_AlteraClick(nullptr);
    EXPECT_TRUE(rodou);
}

} // namespace bancadatest
