// Editing rows: states and events, cached updates through an update object, in-memory tables,
// and what data sources tell the controls.
#include "tests/platform/db/DbFixture.h"

#include "platform/db/DataSource.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using db::DataSetState;
using db::UpdateStatus;
using dbtest::DbTest;
using Ids = std::vector<std::string>;

class CachedUpdatesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        other.exec("DROP TABLE IF EXISTS cu_conta");
        other.exec("CREATE TABLE cu_conta (id integer PRIMARY KEY, descricao varchar(10) NOT NULL, "
                   "saldo numeric(15,2), vencimento date, anexo bytea)");
        other.exec("INSERT INTO cu_conta VALUES (1, 'um', 1.10, '2024-01-31', NULL), (2, 'dois', 2.20, NULL, NULL), "
                   "(3, 'tres', 3.30, NULL, NULL)");
        upd.ModifySQL.SetText("update cu_conta set id = :id, descricao = :descricao, saldo = :saldo,\n"
                              "  vencimento = :vencimento, anexo = :anexo\n where id = :OLD_ID");
        upd.InsertSQL.SetText("insert into cu_conta (id, descricao, saldo, vencimento)\n"
                              "values (:id, :descricao, :saldo, :vencimento)");
        upd.DeleteSQL.SetText("delete cu_conta where id = :OLD_ID");
        q = query("select * from cu_conta order by id");
        q->Name = "Q_Conta";
        q->CachedUpdates = true;
        q->UpdateObject = &upd;
        q->Open();
    }

    std::vector<std::string> stored(const std::string& column = "descricao") {
        return other.column("select " + column + " from cu_conta order by id");
    }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (q->First(); !q->Eof(); q->Next())
            out.push_back(q->FieldByName("descricao").AsString());
        return out;
    }

    db::UpdateSql upd;
    std::unique_ptr<db::Query> q;
};

TEST_F(CachedUpdatesTest, ChangesStayInTheCacheUntilApplied) {
    q->Edit();
    EXPECT_EQ(q->State(), DataSetState::Edit);
    q->FieldByName("descricao").AsString("UM");
    q->FieldByName("saldo").AsString("12,50");
    q->Post();
    EXPECT_EQ(q->GetUpdateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(q->FieldByName("saldo").AsDecimal().str(), "12.50");
    EXPECT_EQ(q->FieldByName("descricao").OldValue().toString(), "um");
    q->Last();
    q->Delete();
    q->Append();
    q->FieldByName("id").AsInteger(4);
    q->FieldByName("descricao").AsString("quatro");
    q->FieldByName("vencimento").AsString("15/02/2024");
    q->Post();
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(stored(), (Ids{"um", "dois", "tres"}));

    q->ApplyUpdates();
    EXPECT_TRUE(q->UpdatesPending()); // until the cache is committed
    q->CommitUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(stored(), (Ids{"UM", "dois", "quatro"}));
    EXPECT_EQ(stored("saldo"), (Ids{"12.50", "2.20", "<null>"}));
    EXPECT_EQ(stored("vencimento"), (Ids{"2024-01-31", "<null>", "2024-02-15"}));
}

TEST_F(CachedUpdatesTest, FailedApplyLeavesCacheAndTransactionAsTheyWere) {
    database.StartTransaction();
    exec("update cu_conta set saldo = 9 where id = 3"); // pending work of the transaction
    q->Edit();
    q->FieldByName("descricao").AsString("UM");
    q->Post();
    q->Next();
    q->Edit();
    q->FieldByName("descricao").Clear(); // NOT NULL: the apply fails on this row
    q->Post();
    try {
        q->ApplyUpdates();
        FAIL() << "applied";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.sqlState(), "23502");
    }
    EXPECT_TRUE(database.InTransaction());
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(shown(), (Ids{"UM", "", "tres"}));
    auto mine = query("select descricao || saldo from cu_conta order by id");
    mine->Open();
    EXPECT_EQ(mine->Fields(0).AsString(), "um1.10"); // the first row's update was undone too
    mine->Last();
    EXPECT_EQ(mine->Fields(0).AsString(), "tres9.00"); // the transaction's own work is still there

    q->First();
    q->Next();
    q->Edit();
    q->FieldByName("descricao").AsString("DOIS");
    q->Post();
    q->ApplyUpdates();
    database.Commit();
    q->CommitUpdates();
    EXPECT_EQ(stored(), (Ids{"UM", "DOIS", "tres"}));
    EXPECT_EQ(stored("saldo"), (Ids{"1.10", "2.20", "9.00"}));
}

TEST_F(CachedUpdatesTest, FailedApplyOutsideATransactionWritesNothing) {
    q->Edit();
    q->FieldByName("descricao").AsString("UM");
    q->Post();
    q->Append();
    q->FieldByName("id").AsInteger(2); // duplicate key
    q->FieldByName("descricao").AsString("outro");
    q->Post();
    EXPECT_THROW(q->ApplyUpdates(), db::Error);
    EXPECT_EQ(stored(), (Ids{"um", "dois", "tres"}));
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(CachedUpdatesTest, UpdateThatFindsNoRowFails) {
    other.exec("delete from cu_conta where id = 1");
    q->Edit();
    q->FieldByName("descricao").AsString("UM");
    q->Post();
    try {
        q->ApplyUpdates();
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Update failed"), std::string::npos) << e.what();
    }
}

TEST_F(CachedUpdatesTest, CancelUpdatesBringsEveryRowBack) {
    q->Edit();
    q->FieldByName("descricao").AsString("UM");
    q->Post();
    q->Next();
    q->Delete();
    q->Append();
    q->FieldByName("id").AsInteger(9);
    q->FieldByName("descricao").AsString("nove");
    q->Post();
    EXPECT_EQ(shown(), (Ids{"UM", "tres", "nove"}));
    q->CancelUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(shown(), (Ids{"um", "dois", "tres"}));
}

TEST_F(CachedUpdatesTest, InsertCancelAndScrollWhileEditing) {
    q->Next();
    q->Insert(); // before the current row
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_TRUE(q->FieldByName("id").IsNull());
    EXPECT_TRUE(q->FieldByName("id").OldValue().isNull());
    q->Cancel();
    EXPECT_EQ(shown(), (Ids{"um", "dois", "tres"}));

    q->First();
    q->Edit();
    q->FieldByName("descricao").AsString("mudou");
    q->Next(); // scrolling posts the pending edit
    EXPECT_EQ(q->State(), DataSetState::Browse);
    q->First();
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "mudou");
    q->Edit();
    q->Next(); // nothing typed: the edit is cancelled
    EXPECT_EQ(q->State(), DataSetState::Browse);
}

TEST_F(CachedUpdatesTest, WritingNeedsEditStateAndConvertsToTheColumn) {
    EXPECT_THROW(q->FieldByName("descricao").AsString("x"), db::Error);
    q->Edit();
    q->FieldByName("saldo").AsString("");
    EXPECT_TRUE(q->FieldByName("saldo").IsNull());
    q->FieldByName("descricao").AsString("");
    EXPECT_TRUE(q->FieldByName("descricao").IsNull());
    q->FieldByName("descricao").AsString("um");
    EXPECT_THROW(q->FieldByName("saldo").AsString("abc"), db::Error);
    q->FieldByName("vencimento").AsString("29/02/2024");
    EXPECT_EQ(q->FieldByName("vencimento").AsString(), "29/02/2024");
    EXPECT_FALSE(q->FieldByName("anexo").BlobModified());
    q->FieldByName("anexo").AsBlob(db::Blob{std::string("\x01\x00\x02", 3)});
    EXPECT_TRUE(q->FieldByName("anexo").BlobModified());
    q->Post();
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(other.value("select encode(anexo, 'hex') from cu_conta where id = 1"), "010002");
}

TEST_F(CachedUpdatesTest, WithoutCachedUpdatesPostWritesAtOnceAndAFailureKeepsTheEdit) {
    q->Close();
    q->CachedUpdates = false;
    q->Open();
    q->Edit();
    q->FieldByName("descricao").AsString("UM");
    q->Post();
    EXPECT_EQ(stored(), (Ids{"UM", "dois", "tres"}));
    q->Edit();
    q->FieldByName("descricao").Clear();
    EXPECT_THROW(q->Post(), db::Error);
    EXPECT_EQ(q->State(), DataSetState::Edit);
    q->Cancel();
    q->Delete();
    EXPECT_EQ(stored(), (Ids{"dois", "tres"}));

    db::Query readOnly(database);
    readOnly.SQL.SetText("select * from cu_conta");
    readOnly.Open();
    EXPECT_THROW(readOnly.Edit(), db::Error);
}

TEST_F(CachedUpdatesTest, CommentOnlyUpdateObjectMakesAnInMemoryTable) {
    db::UpdateSql memory;
    memory.ModifySQL.SetText("/* inserido para permitir alterar */");
    memory.InsertSQL.SetText("/* inserido para permitir inserir */");
    memory.DeleteSQL.SetText("/* inserido para permitir excluir */");
    db::Query criteria(database);
    criteria.SQL.SetText("select ' ' conector, ' ' campo, 0 valor1 from dual where 1 = 2");
    criteria.CachedUpdates = true;
    criteria.UpdateObject = &memory;
    criteria.Open();
    EXPECT_TRUE(criteria.IsEmpty());
    for (const char* campo : {"NOME", "VALOR"}) {
        criteria.Append();
        criteria.FieldByName("conector").AsString("E");
        criteria.FieldByName("campo").AsString(campo);
        criteria.FieldByName("valor1").AsInteger(7);
        criteria.Post();
    }
    criteria.ApplyUpdates();
    criteria.CommitUpdates();
    EXPECT_EQ(criteria.RecordCount(), 2);
    criteria.Last();
    EXPECT_EQ(criteria.FieldByName("campo").AsString(), "VALOR");
    criteria.Delete();
    criteria.ApplyUpdates();
    EXPECT_EQ(criteria.RecordCount(), 1);
}

TEST_F(CachedUpdatesTest, EventsRunInOrderAndCanBeReplaced) {
    std::vector<std::string> log;
    auto note = [&](const char* what) { return [&log, what](db::Query&) { log.push_back(what); }; };
    q->BeforeInsert = note("BeforeInsert");
    q->OnNewRecord = [&](db::Query& self) {
        log.push_back("OnNewRecord");
        self.FieldByName("descricao").AsString("padrao");
    };
    q->AfterInsert = note("AfterInsert");
    q->BeforePost = note("BeforePost");
    q->AfterPost = note("AfterPost");
    q->BeforeDelete = note("BeforeDelete");
    q->AfterDelete = note("AfterDelete");
    q->Append();
    q->FieldByName("id").AsInteger(5);
    q->Post();
    q->Delete();
    EXPECT_EQ(log, (Ids{"BeforeInsert", "OnNewRecord", "AfterInsert", "BeforePost", "AfterPost", "BeforeDelete",
                        "AfterDelete"}));

    q->BeforePost = [](db::Query&) { throw db::Error("recusado"); };
    q->Edit();
    EXPECT_THROW(q->Post(), db::Error);
    EXPECT_EQ(q->State(), DataSetState::Edit);
    q->BeforePost = nullptr;
    q->Post();
    EXPECT_EQ(q->State(), DataSetState::Browse);
}

TEST_F(CachedUpdatesTest, DataSourceTellsStateAndDataChanges) {
    db::DataSource ds(*q);
    std::vector<std::pair<db::DataEvent, std::string>> seen;
    const int h =
        ds.AddListener([&](db::DataEvent ev, const db::Field* f) { seen.emplace_back(ev, f ? f->FieldName() : ""); });
    int stateChanges = 0;
    ds.OnStateChange = [&](db::DataSource& s) {
        EXPECT_EQ(s.DataSet(), q.get());
        ++stateChanges;
    };
    q->Edit();
    q->FieldByName("saldo").AsFloat(5);
    q->Post();
    q->Next();
    using E = db::DataEvent;
    EXPECT_EQ(seen, (std::vector<std::pair<E, std::string>>{{E::StateChanged, ""},
                                                            {E::RecordChanged, "SALDO"},
                                                            {E::UpdateData, ""},
                                                            {E::StateChanged, ""},
                                                            {E::DataSetChanged, ""},
                                                            {E::DataSetScrolled, ""}}));
    EXPECT_EQ(stateChanges, 2);

    seen.clear();
    q->DisableControls();
    q->Next();
    q->First();
    EXPECT_TRUE(seen.empty());
    q->EnableControls();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, E::DataSetChanged);

    // A listener that removes itself while it is told.
    seen.clear();
    int once = 0;
    int self = 0;
    self = ds.AddListener([&](db::DataEvent, const db::Field*) {
        ++once;
        ds.RemoveListener(self);
    });
    q->Next();
    q->Next();
    EXPECT_EQ(once, 1);
    ds.RemoveListener(h);
    q->Close();
    EXPECT_TRUE(seen.size() == 2u);
}

// A form's After handler changes controls (hides a column of a grid that follows the fields): the
// controls must have taken the change already, so each After event comes after the sources were told.
TEST_F(CachedUpdatesTest, DataSourcesAreToldBeforeTheAfterEvents) {
    db::DataSource ds(*q);
    using E = db::DataEvent;
    std::vector<E> seen;
    ds.AddListener([&](E ev, const db::Field*) { seen.push_back(ev); });
    struct Case {
        const char* name;
        db::Query::Event db::Query::*event;
        std::function<void()> prepare;
        std::function<void()> act;
        std::vector<E> toldBefore;
    };
    const std::vector<Case> cases{
        {"AfterClose", &db::Query::AfterClose, [] {}, [&] { q->Close(); }, {E::ActiveChanged, E::DataSetChanged}},
        {"AfterOpen", &db::Query::AfterOpen, [] {}, [&] { q->Open(); }, {E::ActiveChanged, E::DataSetChanged}},
        {"AfterScroll", &db::Query::AfterScroll, [] {}, [&] { q->Next(); }, {E::DataSetScrolled}},
        {"AfterEdit", &db::Query::AfterEdit, [] {}, [&] { q->Edit(); }, {E::StateChanged}},
        {"AfterCancel", &db::Query::AfterCancel, [] {}, [&] { q->Cancel(); }, {E::StateChanged, E::DataSetChanged}},
        {"AfterPost",
         &db::Query::AfterPost,
         [&] {
             q->Edit();
             q->FieldByName("descricao").AsString("DOIS");
         },
         [&] { q->Post(); },
         {E::UpdateData, E::StateChanged, E::DataSetChanged}},
        {"AfterInsert", &db::Query::AfterInsert, [] {}, [&] { q->Append(); }, {E::StateChanged, E::DataSetChanged}},
        {"AfterCancel of an insert",
         &db::Query::AfterCancel,
         [] {},
         [&] { q->Cancel(); },
         {E::StateChanged, E::DataSetChanged}},
        {"AfterDelete", &db::Query::AfterDelete, [] {}, [&] { q->Delete(); }, {E::DataSetChanged}},
    };
    for (const auto& c : cases) {
        c.prepare();
        seen.clear();
        std::optional<std::vector<E>> atEvent;
        (q.get()->*c.event) = [&](db::Query&) { atEvent = seen; };
        c.act();
        (q.get()->*c.event) = nullptr;
        ASSERT_TRUE(atEvent.has_value()) << c.name;
        EXPECT_EQ(*atEvent, c.toldBefore) << c.name;
    }
    EXPECT_EQ(shown(), (Ids{"um", "DOIS"}));
}

TEST_F(CachedUpdatesTest, DataSourceOutlivingOrPrecedingItsQuery) {
    auto ds = std::make_unique<db::DataSource>(*q);
    ds.reset(); // the query forgets it
    q->Next();
    db::DataSource later;
    {
        db::Query shortLived(database);
        later.SetDataSet(&shortLived);
    }
    EXPECT_EQ(later.DataSet(), nullptr);
}

// The controls bound to a source made for a while learn that it goes, once each, and only those
// still listening.
TEST_F(CachedUpdatesTest, ADestroyedDataSourceTellsItsFreeListenersOnce) {
    auto ds = std::make_unique<db::DataSource>(*q);
    std::vector<std::string> told;
    int second = 0;
    ds->AddFreeListener([&](db::DataSource& s) {
        EXPECT_EQ(s.DataSet(), q.get());
        told.push_back("first");
        s.RemoveFreeListener(second); // one listener dropping another while they are told
    });
    second = ds->AddFreeListener([&](db::DataSource&) { told.push_back("second"); });
    const int removed = ds->AddFreeListener([&](db::DataSource&) { told.push_back("removed"); });
    ds->AddFreeListener([&](db::DataSource&) { told.push_back("last"); });
    ds->RemoveFreeListener(removed);
    int events = 0;
    ds->AddListener([&](db::DataEvent, const db::Field*) { ++events; });
    ds.reset();
    EXPECT_EQ(told, (Ids{"first", "last"}));
    q->Next(); // the query forgot the source
    EXPECT_EQ(events, 0);
}

} // namespace

namespace {

// The edit dialogs' save and delete: one transaction around post, apply and the dependent rows.
class DialogSaveTest : public CachedUpdatesTest {
protected:
    void SetUp() override {
        CachedUpdatesTest::SetUp();
        other.exec("DROP TABLE IF EXISTS cu_historico");
        other.exec("CREATE TABLE cu_historico (conta integer, texto varchar(5) NOT NULL)");
    }

    // Grava: start unless running, post, apply, dependents, commit; on failure roll back and edit again.
    void grava(const std::string& dependent) {
        if (!database.InTransaction()) database.StartTransaction();
        try {
            q->Post();
            q->ApplyUpdates();
            auto dep = query("insert into cu_historico (conta, texto) values (:conta, :texto)");
            dep->ParamByName("conta").AsInteger(q->FieldByName("id").AsInteger());
            dep->ParamByName("texto").AsString(dependent);
            dep->ExecSQL();
            if (database.InTransaction()) database.Commit();
        } catch (...) {
            if (database.InTransaction()) database.Rollback();
            q->Edit();
            throw;
        }
        q->CommitUpdates();
    }
};

TEST_F(DialogSaveTest, FailingDependentRowRollsBackTheRowsOwnChange) {
    q->Edit();
    q->FieldByName("descricao").AsString("novo");
    EXPECT_THROW(grava("longo demais"), db::Error);
    EXPECT_EQ(q->State(), DataSetState::Edit);
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "novo"); // the typed value is kept
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(stored(), (Ids{"um", "dois", "tres"}));
    EXPECT_FALSE(database.InTransaction());

    grava("ok");
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(stored(), (Ids{"novo", "dois", "tres"}));
    EXPECT_EQ(other.value("select count(*) from cu_historico"), "1");
}

TEST_F(DialogSaveTest, FailedDeleteBringsTheRowBack) {
    q->Next();
    database.StartTransaction();
    try {
        q->Delete();
        q->ApplyUpdates();
        exec("insert into cu_historico (conta) values (2)"); // fails: texto is required
        database.Commit();
        FAIL();
    } catch (const db::Error&) {
        database.Rollback();
        q->CancelUpdates();
    }
    EXPECT_EQ(shown(), (Ids{"um", "dois", "tres"}));
    EXPECT_EQ(stored(), (Ids{"um", "dois", "tres"}));
}

} // namespace

namespace {

TEST_F(CachedUpdatesTest, DeletingMovesToTheNextRowOrTheNewLast) {
    q->Next();
    q->Delete();
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "tres");
    q->Delete();
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "um");
    q->Delete();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_TRUE(q->Eof() && q->Bof());
    EXPECT_THROW(q->Delete(), db::Error);
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(stored(), Ids{});
}

TEST_F(CachedUpdatesTest, RefreshReadsAgainAndKeepsThePlace) {
    q->Last();
    other.exec("update cu_conta set descricao = 'TRES' where id = 3");
    int opens = 0;
    q->AfterOpen = [&](db::Query&) { ++opens; };
    q->Refresh();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "TRES");
}

} // namespace
