// A report over a real database query: exact decimals summed, dates and nulls as the grid shows them.
#include "platform/report/QueryRows.h"
#include "platform/report/Layout.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace report;

TEST(QueryRows, GroupedReportOverAQuery) {
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + testsupport::conninfo()};
    database.Open();
    database.Execute("create temporary table inconsistencia (relatorio varchar(80), codigo integer, nome varchar(60), "
                     "data date, valor numeric(15,2), contador integer)");
    database.Execute("insert into inconsistencia values "
                     "('Inconsistências Inscrição Estadual', 10, 'Açougue São Jorge', date '2024-01-31', 0.10, 1),"
                     "('Inconsistências Inscrição Estadual', 11, 'Padaria Pão Quente', null, 0.20, 2),"
                     "('Inconsistências NCM', 7, 'Parafuso 3/8', date '2024-02-29', 1234567890123.45, 4)");

    db::Query query(database);
    query.Name = "Q_Inscricao";
    query.SQL.SetText("select * from inconsistencia where codigo >= :minimo order by relatorio, codigo");
    query.ParamByName("minimo").AsInteger(0);
    QueryRows rows(query);

    Report r;
    r.data = &rows;
    Group& g = r.addGroup("RELATORIO");
    g.header().add<DataText>("RELATORIO", 0, 0, 400, 16).field = "RELATORIO";
    r.detail().add<DataText>("CODIGO", 0, 0, 50, 16).field = "codigo";
    r.detail().add<DataText>("NOME", 60, 0, 200, 16).field = "NOME";
    r.detail().add<DataText>("DATA", 270, 0, 80, 16).field = "DATA";
    auto& valor = r.detail().add<DataText>("VALOR", 360, 0, 200, 16);
    valor.field = "VALOR";
    valor.format = displayFormat(",0.00;-,0.00");
    auto& label = g.footer().add<Label>("Rotulo", 0, 0, 300, 16);
    label.caption = "Numero de inconsistências encontradas: ";
    auto& count = g.footer().add<Calc>("Contador", 300, 0, 50, 16);
    count.field = "CONTADOR";
    count.resetGroup = &g;
    auto& total = r.summary().add<Calc>("Total", 360, 0, 200, 16);
    total.field = "VALOR";

    // A grid on the query stays on its row and is not told of every row the report walks.
    query.Open();
    query.SetRecNo(2);
    db::DataSource grid(query);
    int events = 0;
    grid.AddListener([&](db::DataEvent, const db::Field*) { ++events; });

    Document doc = layOut(r);
    EXPECT_EQ(query.RecNo(), 2);
    EXPECT_LE(events, 2);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].lines(),
              (std::vector<std::string>{"Inconsistências Inscrição Estadual", "10 Açougue São Jorge 31/01/2024 0,10",
                                        "11 Padaria Pão Quente 0,20", "Numero de inconsistências encontradas:  3",
                                        "Inconsistências NCM", "7 Parafuso 3/8 29/02/2024 1.234.567.890.123,45",
                                        "Numero de inconsistências encontradas:  4", "1234567890123,75"}));
    EXPECT_THROW(
        {
            Report bad;
            bad.data = &rows;
            bad.detail().add<DataText>("X", 0, 0, 10, 10).field = "NAO_EXISTE";
            layOut(bad);
        },
        ReportError);
}

TEST(QueryRows, DetailQueryReopenedForEachMasterRow) {
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + testsupport::conninfo()};
    database.Open();
    database.Execute("create temporary table apuracao_uf (id integer, uf char(2))");
    database.Execute(
        "create temporary table apuracao_uf_item (id integer, descricao varchar(60), valor numeric(15,2))");
    database.Execute("insert into apuracao_uf values (1, 'MS'), (2, 'PR'), (3, 'SP')");
    database.Execute("insert into apuracao_uf_item values (1, 'OUTROS DÉBITOS', 10.10), (1, 'ESTORNO', 0.20),"
                     " (3, 'DEDUÇÕES', 99999999999.99)");
    db::Query master(database), lines(database);
    master.SQL.SetText("select * from apuracao_uf order by id");
    lines.SQL.SetText("select descricao, valor from apuracao_uf_item where id = :id order by valor desc");
    QueryRows masterRows(master), lineRows(lines);

    Report r;
    r.data = &masterRows;
    Band& d = r.detail();
    d.height = 40;
    auto& title = d.add<DataText>("UF", 0, 0, 300, 16);
    title.field = "UF";
    title.onGetText = [](std::string& s) { s = "Registro de Apuração do DIFAL (" + s + ")"; };
    auto& sub = d.add<SubReport>("Linhas", 20, 20, 500, 20);
    Report& child = sub.report();
    child.data = &lineRows;
    child.printIfEmpty = false;
    child.beforePrint = [&](Report&) {
        lines.Close();
        lines.ParamByName("id").AsInteger(master.FieldByName("ID").AsInteger());
        lines.Open();
    };
    child.detail().add<DataText>("DESCRICAO", 0, 0, 200, 16).field = "DESCRICAO";
    auto& valor = child.detail().add<DataText>("VALOR", 200, 0, 200, 16);
    valor.field = "VALOR";
    valor.format = displayFormat(",0.00;-,0.00");
    auto& total = child.summary().add<Calc>("Total", 200, 0, 200, 16);
    total.field = "VALOR";
    total.format = displayFormat(",0.00;-,0.00");

    Document doc = layOut(r);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(
        doc.pages[0].lines(),
        (std::vector<std::string>{"Registro de Apuração do DIFAL (MS)", "OUTROS DÉBITOS 10,10", "ESTORNO 0,20", "10,30",
                                  "Registro de Apuração do DIFAL (PR)", "Registro de Apuração do DIFAL (SP)",
                                  "DEDUÇÕES 99.999.999.999,99", "99.999.999.999,99"}));
    EXPECT_EQ(master.RecNo(), 1);
}

TEST(QueryRows, AForwardOnlyQueryPrintsAsOneReadWhole) {
    db::Database database("Data_Base");
    database.Params = {"SERVER NAME=" + testsupport::conninfo()};
    database.Open();
    // Groups of 3, 1 and 2 rows: group ends fall inside batches and on their edges.
    const char* sql = "select uf, nota from (values ('MS', 1), ('MS', 2), ('MS', 3), ('PR', 4), ('SP', 5), "
                      "('SP', 6)) v(uf, nota) order by nota";
    auto print = [&](bool forwardOnly, int batch) {
        db::Query query(database);
        query.SQL.SetText(sql);
        query.UniDirectional = forwardOnly;
        query.FetchRows = batch;
        QueryRows rows(query);
        Report r;
        r.data = &rows;
        Group& g = r.addGroup("UF");
        g.header().add<DataText>("UF", 0, 0, 100, 16).field = "UF";
        r.detail().add<DataText>("NOTA", 0, 0, 100, 16).field = "NOTA";
        // The footer shows its group's last row.
        auto& last = g.footer().add<DataText>("ULTIMA", 0, 0, 100, 16);
        last.field = "NOTA";
        last.onGetText = [](std::string& s) { s = "última " + s; };
        Document doc = layOut(r);
        // Twice: a second run reads the rows again from the start.
        EXPECT_EQ(layOut(r).pages[0].lines(), doc.pages[0].lines());
        return doc.pages[0].lines();
    };
    const auto whole = print(false, 1000);
    EXPECT_EQ(whole, (std::vector<std::string>{"MS", "1", "2", "3", "última 3", "PR", "4", "última 4", "SP", "5", "6",
                                               "última 6"}));
    for (int batch : {1, 2, 3, 4, 1000})
        EXPECT_EQ(print(true, batch), whole) << "batches of " << batch;
}
