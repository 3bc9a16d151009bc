// The packages as the package selection and a quote header list them.

#include <QtTest>

#include "quoting/model/PackageList.h"
#include "tests/fixtures/ModelBuilder.h"
#include "tests/fixtures/TestEnvironment.h"

using namespace orv;
using orv::test::ModelBuilder;
using orv::test::TestEnvironment;

class TestPackageList : public QObject {
  Q_OBJECT
 private slots:
  // By name, byte-wise: upper case before lower case.
  void readPackageList() {
    TestEnvironment env;
    ModelBuilder b;
    const auto lower = b.package("bolts", "small");
    const auto upper = b.package("Nuts", "M8");
    QStringList got;
    for (const TListEntry& p : orv::readPackageList(b.db()))
      got << QString("%1|%2|%3").arg(p.ID).arg(QString::fromStdString(p.Name), QString::fromStdString(p.Description));
    QCOMPARE(got, QStringList({QString("%1|Nuts|M8").arg(upper), QString("%1|bolts|small").arg(lower)}));
  }

  // "name : description" in the byte-wise order of that text; a missing description
  // gives an empty entry, which comes first.
  void packageChoices() {
    TestEnvironment env;
    ModelBuilder b;
    const auto zed = b.package("Zed", "last");
    const auto alpha = b.package("Alpha", "a : b");
    b.db().exec("INSERT INTO Package (Pack_Name, Pack_Description) VALUES ('Bare', NULL)");
    const auto bare = b.db().lastInsertId();
    QStringList got;
    for (const TListEntry& p : orv::packageChoices(b.db()))
      got << QString("%1|%2").arg(p.ID).arg(QString::fromStdString(p.Name));
    QCOMPARE(got, QStringList({QString("%1|").arg(bare), QString("%1|Alpha : a : b").arg(alpha),
                               QString("%1|Zed : last").arg(zed)}));
  }
};

QTEST_GUILESS_MAIN(TestPackageList)
#include "tst_PackageList.moc"
