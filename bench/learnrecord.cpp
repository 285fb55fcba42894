/*
 * Lets TLearnLog create the file, then fills its answers table over a separate SQLite connection
 * with one prepared insert; the generator is seeded with n, so equal arguments give equal rows.
 */
#include "bench/learnrecord.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <random>

#include "velprogress/learnlog.h"

namespace bench {

void WriteLearnRecord(const QString &path, int n, std::int64_t first, std::int64_t step, int wrongOneIn)
{
    {
        TLearnLog log(path);
        log.read(); // makes the file with its schema
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO answers (at, kind, state, answer, correct) VALUES (?, ?, ?, ?, ?)"));
        std::mt19937 random(n);
        for (int i = 0; i < n; ++i) {
            insert.bindValue(0, LearnTimeText(first + i * step));
            insert.bindValue(1, 1 + int(random() % 6));
            insert.bindValue(2, 1 + int(random() % 16));
            insert.bindValue(3, QStringLiteral("Antwort %1").arg(i % 1000));
            // With wrongOneIn 5, a draw divisible by 5 stores 0 (wrong) and others 1; 1 makes
            // every answer wrong, and 0 must not be passed, as it is the divisor.
            insert.bindValue(4, random() % std::uint32_t(wrongOneIn) != 0 ? 1 : 0);
            insert.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        insert.clear();
        q.clear();
        db.close();
    }
    // Stands outside the block because the QSqlDatabase and QSqlQuery objects must be gone before
    // Qt drops the connection.
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
}

} // namespace bench
