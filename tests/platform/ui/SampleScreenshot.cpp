// Takes the picture of the sample window for the documentation:
//     FISKEL_DB_INFO=build/db.info QT_QPA_PLATFORM=offscreen ui_sample_screenshot docs/screenshots/sample-grid-form.png
// (the private cluster running: scripts/db start).
#include "platform/db/Database.h"
#include "platform/ui/Screenshot.h"
#include "tests/platform/ui/SampleForms.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace testsupport {
void dropDatabase();
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int status = 0;
    {
        QApplication app(argc, argv);
        try {
            db::Database database("Data_Base");
            database.Params = {"SERVER NAME=" + testsupport::conninfo()};
            database.Open();
            auto* form = ui::CreateForm<uitest::TF_ExemploGrade>(&ui::application());
            form->Show();
            (void)QTest::qWaitForWindowActive(form, 2000);
            ui::SaveScreenshot(*form, argv[1], true);
            std::printf("saved %s\n", argv[1]);
            form->Free();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            status = 1;
        }
    }
    try {
        testsupport::dropDatabase();
    } catch (const std::exception&) {
    }
    return status;
}
