// orvalis-instalar: crea una instalación nueva y nunca sobrescribe una base existente.
#include "Base_de_Pruebas.h"
#include "Gestion_de_Cifrado_Roreroro.h"

#include "Ajustes_Instalacion.h"
#include "Qt_en_Pruebas.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct tipo_resultado {
    int codigo = -1;
    QString salida;
};

tipo_resultado Instalar(const QStringList &argumentos)
{
    QProcess proceso;
    proceso.setProgram(QStringLiteral(ORVALIS_BINARIOS "/tools/orvalis-instalar"));
    proceso.setArguments(argumentos);
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start();
    proceso.waitForFinished(60000);
    return {proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1,
            QString::fromLocal8Bit(proceso.readAll())};
}

int Contar(tipo_conexion_bd &conexion, const QString &sql)
{
    tipo_consulta_bd consulta(conexion);
    int n = -1;
    if (Ejecutar_Sentencia(consulta, sql) && consulta.consulta.next())
        n = consulta.consulta.value(0).toInt();
    consulta.consulta.finish();
    conexion.Commit();
    return n;
}

TEST(Instalar, CreaLaInstalacionYNoSobrescribeLaBase)
{
    QTemporaryDir temporal;
    const QString programa = temporal.filePath(QStringLiteral("orvalis"));
    {
        QFile fichero(programa);
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write("#!/bin/sh\nexit 0\n");
        fichero.setPermissions(fichero.permissions() | QFileDevice::ExeOwner);
    }
    for (const QString &nombre :
         {QStringLiteral("instalacion"), QStringLiteral("con 'comilla' y espacios/más")}) {
        SCOPED_TRACE(nombre.toStdString());
        const QString carpeta = temporal.filePath(nombre);
        const tipo_resultado primera =
            Instalar({carpeta, QStringLiteral("--programa"), programa, QStringLiteral("--servidores"),
                      QStringLiteral("127.0.0.5")});
        ASSERT_EQ(primera.codigo, 0) << primera.salida.toStdString();

        QFile copia(carpeta + QStringLiteral("/orvalis"));
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
        EXPECT_EQ(copia.readAll(), QByteArray("#!/bin/sh\nexit 0\n"));
        EXPECT_TRUE(copia.permissions() & QFileDevice::ExeOwner);
        const tipo_ajustes_instalacion ajustes = Leer_Ajustes_Instalacion(carpeta);
        EXPECT_EQ(ajustes.direcciones_servidores[0], QStringLiteral("127.0.0.5"));
        EXPECT_EQ(ajustes.direcciones_servidores[1], QStringLiteral("127.0.0.5"));
        const tipo_ubicacion_base_datos ubicacion = ajustes.ubicacion_base_datos();
        ASSERT_TRUE(ubicacion.embebida());
        EXPECT_EQ(ubicacion.fichero, carpeta + QStringLiteral("/ORVALIS.FDB"));

        {
            // Esquema y filas iniciales, firmadas con el texto base.
            tipo_conexion_bd conexion(QStringLiteral("instalada"));
            QString error;
            ASSERT_TRUE(
                conexion.Abrir(ubicacion, ajustes.usuario_base_datos, ajustes.contrasena_base_datos, error))
                << error.toStdString();
            EXPECT_EQ(Contar(conexion,
                             QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0")),
                      7);
            EXPECT_EQ(Contar(conexion,
                             QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG=0")),
                      7);
            EXPECT_EQ(
                Contar(conexion,
                       QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                      "RDB$CONSTRAINT_TYPE='PRIMARY KEY' AND RDB$RELATION_NAME NOT "
                                      "STARTING WITH 'RDB$' AND RDB$RELATION_NAME NOT STARTING WITH 'MON$'")),
                7);
            EXPECT_EQ(Contar(conexion, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE "
                                                      "RDB$CHARACTER_SET_NAME='UTF8'")),
                      1);

            Cargar_Datos_Tablas_Alerta();
            tipo_consulta_bd consulta(conexion);
            ASSERT_TRUE(Cargar_Longitud_Campos_Texto(consulta, error));
            vg_añadido_a_cadena_para_hash = Añadido_Base();
            const std::pair<QString, QString> entradas[] = {
                {QStringLiteral("IMPRESORA"), QStringLiteral("NO tengo impresora POS")},
                {QStringLiteral("tecla"), QStringLiteral("Shift+Ctrl+F12")},
                {QStringLiteral("cntrsn"), Texto_Hash_Contraseña(QString())},
            };
            for (const auto &[concepto, valor] : entradas) {
                tipo_configuraciones fila;
                EXPECT_TRUE(Leer_Primera_Fila(
                    _TABLAS[_TABLA_CONFIGURACIONES], Campos_Registro(fila), consulta,
                    QStringLiteral("SELECT * FROM Configuraciones WHERE denominacion=?"), {concepto}));
                EXPECT_EQ(fila.valor, valor);
            }
            for (const QString &logo : {QStringLiteral("LOGO01"), QStringLiteral("LOGO02")}) {
                tipo_imagenes_alertas fila;
                EXPECT_TRUE(Leer_Primera_Fila(
                    _TABLAS[_TABLA_IMAGENES_ALERTAS], Campos_Registro(fila), consulta,
                    QStringLiteral("SELECT * FROM Imagenes_alertas WHERE nombre=?"), {logo}));
                EXPECT_FALSE(QImage::fromData(fila.imagen.value_or(QByteArray()), "JPG").isNull())
                    << logo.toStdString();
            }
            tipo_al_versiones version;
            EXPECT_TRUE(Leer_Primera_Fila(_TABLAS[_TABLA_AL_VERSIONES], Campos_Registro(version), consulta,
                                          QStringLiteral("SELECT * FROM AL_Versiones")));
            EXPECT_EQ(version.BBDD, 1);
            tipo_configuraciones marca;
            marca.id_configuracion = 0;
            marca.concepto = QStringLiteral("marca");
            ASSERT_TRUE(Insertar(_TABLA_CONFIGURACIONES, marca, consulta, true));
        }

        const tipo_resultado segunda = Instalar({carpeta});
        EXPECT_NE(segunda.codigo, 0);
        EXPECT_TRUE(segunda.salida.contains(QStringLiteral("ya existe"))) << segunda.salida.toStdString();
        tipo_conexion_bd conexion(QStringLiteral("instalada"));
        QString error;
        ASSERT_TRUE(
            conexion.Abrir(ubicacion, ajustes.usuario_base_datos, ajustes.contrasena_base_datos, error));
        EXPECT_EQ(Contar(conexion,
                         QStringLiteral("SELECT COUNT(*) FROM Configuraciones WHERE denominacion='marca'")),
                  1);
    }
}

TEST(Instalar, SinCarpetaExplicaElUso)
{
    const tipo_resultado resultado = Instalar({});
    EXPECT_NE(resultado.codigo, 0);
    EXPECT_TRUE(resultado.salida.contains(QStringLiteral("--servidores"))) << resultado.salida.toStdString();
}

} // namespace
