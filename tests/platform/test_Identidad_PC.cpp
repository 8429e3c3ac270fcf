/*
 * Checks how Leer_Identidad_Plataforma reads the processor name, the operating system, the MAC
 * address and the installation date. Arbol_Sistema builds a small fake system tree inside a
 * temporary folder and passes that folder as the root, so each case sees only the files it wrote.
 * The last test reads the real machine with no root given.
 */
#include "Identidad_PC.h"
#include "Qt_en_Pruebas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Un árbol /proc, /sys, /etc y /var de juguete bajo una carpeta temporal.
class Arbol_Sistema {
public:
    // Parent folders are created first so that deep paths such as sys/class/net/x/address work. An
    // ASSERT failure here only returns from this helper, and the calling test keeps running.
    void Fichero(const QString &ruta, const QByteArray &contenido) const
    {
        QDir().mkpath(QFileInfo(Ruta(ruta)).path());
        QFile fichero(Ruta(ruta));
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write(contenido);
    }
    void Carpeta(const QString &ruta) const { QDir().mkpath(Ruta(ruta)); }
    void Fecha(const QString &ruta, const QDateTime &momento) const
    {
        // The file must already exist. It is opened because setFileTime works on an open file, and
        // only the modification time is changed.
        QFile fichero(Ruta(ruta));
        ASSERT_TRUE(fichero.open(QIODevice::ReadOnly));
        ASSERT_TRUE(fichero.setFileTime(momento, QFileDevice::FileModificationTime));
    }
    // Un adaptador de red; `fisico` le da la entrada `device` que tienen los de hardware.
    void Adaptador(const QString &nombre, const QByteArray &mac, bool fisico, const QByteArray &tipo = "1",
                   bool inalambrico = false) const
    {
        // Mirrors a /sys/class/net entry with newline-terminated address and type files. The
        // device folder marks a hardware adapter and the wireless folder marks a wireless one; for
        // example, lo is given type 772 and no device folder.
        const QString carpeta = QStringLiteral("sys/class/net/") + nombre;
        Fichero(carpeta + QStringLiteral("/address"), mac + '\n');
        Fichero(carpeta + QStringLiteral("/type"), tipo + '\n');
        if (fisico)
            Carpeta(carpeta + QStringLiteral("/device"));
        if (inalambrico)
            Carpeta(carpeta + QStringLiteral("/wireless"));
    }
    tipo_identidad_plataforma Leer() const { return Leer_Identidad_Plataforma(raiz.path()); }

private:
    // raiz is deleted along with the object, so an Arbol_Sistema made inside a loop starts empty
    // on every pass.
    QString Ruta(const QString &ruta) const { return raiz.filePath(ruta); }
    QTemporaryDir raiz;
};

struct caso_procesador {
    const char *cpuinfo;
    const char *esperado;
};

TEST(Identidad_PC, NombreDelProcesadorSegunArquitectura)
{
    // The first processor block's model name wins, and runs of spaces collapse to one. Without a
    // model name, the ARM "Processor" line is used, then "Hardware", and an empty model name falls
    // back to "uarch". The lowercase "processor : 0" line is never taken as a name, and text with
    // no colon gives an empty name.
    const caso_procesador casos[] = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM)  i5-8250U CPU @ "
         "1.60GHz\n"
         "\nprocessor\t: 1\nmodel name\t: otro\n",
         "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"},
        {"Processor\t: ARMv7 Processor rev 4 (v7l)\nHardware\t: BCM2835\n", "ARMv7 Processor rev 4 (v7l)"},
        {"processor\t: 0\nBogoMIPS\t: 108.00\nCPU part\t: 0xd08\n\nHardware\t: BCM2711\n", "BCM2711"},
        {"processor\t: 0\nmodel name\t:\nuarch\t\t: sifive,u74-mc\n", "sifive,u74-mc"},
        {"sin dos puntos\n", ""},
        {"", ""},
    };
    for (const caso_procesador &caso : casos) {
        Arbol_Sistema arbol;
        arbol.Fichero(QStringLiteral("proc/cpuinfo"), caso.cpuinfo);
        EXPECT_EQ(arbol.Leer().nombre_procesador, QString::fromUtf8(caso.esperado)) << caso.cpuinfo;
    }
}

struct caso_sistema {
    const char *ruta; // nullptr: no hay os-release
    const char *contenido;
    const char *esperado;
};

TEST(Identidad_PC, SistemaOperativoConSuVersionDeOsRelease)
{
    // PRETTY_NAME wins over NAME, and lines starting with # are skipped. Single or double quotes
    // are stripped, escaped quotes are kept, and extra spaces collapse. usr/lib/os-release is read
    // when etc/os-release is absent. A file without PRETTY_NAME gives "Linux", and with no file at
    // all the result is empty.
    const caso_sistema casos[] = {
        {"etc/os-release",
         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"etc/os-release", "NAME=Ubuntu\n# PRETTY_NAME=\"comentario\"\n  PRETTY_NAME='Ubuntu 24.04.1 LTS'\n",
         "Ubuntu 24.04.1 LTS"},
        {"etc/os-release", "PRETTY_NAME=\"Mi \\\"Linux\\\"   de  casa\"\n", "Mi \"Linux\" de casa"},
        {"usr/lib/os-release", "PRETTY_NAME=\"Fedora Linux 40 (Workstation Edition)\"\n",
         "Fedora Linux 40 (Workstation Edition)"},
        {"etc/os-release", "NAME=Gentoo\nID=gentoo\n", "Linux"},
        {nullptr, "", ""},
    };
    for (const caso_sistema &caso : casos) {
        Arbol_Sistema arbol;
        // El firmware dice otra cosa, que no es el sistema operativo.
        arbol.Fichero(QStringLiteral("sys/class/dmi/id/product_name"), "Standard PC (Q35 + ICH9, 2009)\n");
        if (caso.ruta)
            arbol.Fichero(QString::fromLatin1(caso.ruta), caso.contenido);
        EXPECT_EQ(arbol.Leer().sistema_operativo, QString::fromUtf8(caso.esperado)) << caso.contenido;
    }
}

TEST(Identidad_PC, MACDelPrimerAdaptadorFisicoPrefiriendoElCableado)
{
    // None of these count: lo, docker0 and veth (no device folder), ib0 (type 32 with a long
    // address), eno1 (all-zero address) and enp0s31f6 (unparseable address). wlp2s0 is valid but
    // wireless, so it loses to cable. Of the two valid cable adapters, enp3s0 is expected, and
    // 00:1a:2b:3c:4d:5e becomes 00-1A-2B-3C-4D-5E.
    Arbol_Sistema arbol;
    arbol.Adaptador(QStringLiteral("lo"), "00:00:00:00:00:00", false, "772");
    arbol.Adaptador(QStringLiteral("docker0"), "02:42:ac:11:00:01", false);
    arbol.Adaptador(QStringLiteral("veth1a2b"), "0a:11:22:33:44:55", false);
    arbol.Adaptador(QStringLiteral("ib0"), "80:00:02:08:fe:80:00:00:00:00:00:00", true, "32");
    arbol.Adaptador(QStringLiteral("eno1"), "00:00:00:00:00:00", true);
    arbol.Adaptador(QStringLiteral("enp0s31f6"), "tonterías", true);
    arbol.Adaptador(QStringLiteral("wlp2s0"), "a4:34:d9:01:02:03", true, "1", true);
    arbol.Adaptador(QStringLiteral("enp3s0"), "00:1a:2b:3c:4d:5e", true);
    arbol.Adaptador(QStringLiteral("enx001122334455"), "00:11:22:33:44:55", true);
    EXPECT_EQ(arbol.Leer().direccion_mac, QStringLiteral("00-1A-2B-3C-4D-5E"));
}

TEST(Identidad_PC, SinAdaptadorCableadoValeElInalambricoYSinNingunoQuedaVacia)
{
    Arbol_Sistema arbol;
    arbol.Adaptador(QStringLiteral("lo"), "00:00:00:00:00:00", false, "772");
    // Each Leer reads the tree again, so the adapter added afterwards changes the result.
    EXPECT_EQ(arbol.Leer().direccion_mac, QString());
    arbol.Adaptador(QStringLiteral("wlp2s0"), "a4:34:d9:01:02:03", true, "1", true);
    EXPECT_EQ(arbol.Leer().direccion_mac, QStringLiteral("A4-34-D9-01-02-03"));
}

TEST(Identidad_PC, FechaDeInstalacionEsLaHuellaCreibleMasAntigua)
{
    // lost+found and the temporary folder itself are from today, and machine-id is set to the
    // epoch. The installer log time is expected, since it is the oldest time that is not the
    // epoch. The value comes back in local time, and it still compares equal to the UTC value
    // because QDateTime compares instants.
    Arbol_Sistema arbol;
    const QDateTime instalacion(QDate(2021, 3, 4), QTime(10, 20, 30), Qt::UTC);
    arbol.Carpeta(QStringLiteral("lost+found"));
    arbol.Fichero(QStringLiteral("var/log/installer/syslog"), "instalador");
    arbol.Fichero(QStringLiteral("etc/machine-id"), "0123456789abcdef\n");
    arbol.Fecha(QStringLiteral("etc/machine-id"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    arbol.Fecha(QStringLiteral("var/log/installer/syslog"), instalacion);
    const QDateTime leida = arbol.Leer().fecha_instalacion;
    EXPECT_EQ(leida, instalacion);
    EXPECT_EQ(leida.timeSpec(), Qt::LocalTime);
}

TEST(Identidad_PC, HuellasDe1970NoSonUnaFecha)
{
    Arbol_Sistema arbol;
    arbol.Fichero(QStringLiteral("etc/machine-id"), "0123456789abcdef\n");
    arbol.Fecha(QStringLiteral("etc/machine-id"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    // Queda el nacimiento de la propia carpeta (de hoy) o nada, según el sistema de ficheros.
    const QDateTime leida = arbol.Leer().fecha_instalacion;
    if (leida.isValid()) {
        EXPECT_GT(leida, QDateTime::currentDateTime().addDays(-1));
    }
}

TEST(Identidad_PC, ElSistemaRealNoFalla)
{
    const tipo_identidad_plataforma identidad = Leer_Identidad_Plataforma();
    EXPECT_FALSE(identidad.nombre_procesador.isEmpty());
    if (QFileInfo::exists(QStringLiteral("/etc/os-release"))) {
        EXPECT_FALSE(identidad.sistema_operativo.isEmpty());
    }
    if (!identidad.direccion_mac.isEmpty()) {
        // A MAC in the AA-BB-CC-DD-EE-FF form is 17 characters long.
        EXPECT_EQ(identidad.direccion_mac.size(), 17);
    }
}

} // namespace
