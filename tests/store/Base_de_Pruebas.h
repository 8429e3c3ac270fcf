#pragma once
// Una instalación de prueba: base de datos real del motor embebido en una carpeta temporal,
// creada como la crea orvalis-instalar, y el módulo de base de datos arrancado sobre ella.

#include "Arranque_BD.h"
#include "Consultas_BD.h"
#include "Formulario_Configuracion.h"
#include "Gestion_de_Bases_de_Datos.h"
#include "Instalacion_BBDD.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

struct tipo_base_prueba {
    QTemporaryDir carpeta;
    tipo_ajustes_instalacion ajustes;
    tipo_identidad_plataforma identidad{
        QStringLiteral("  Intel(R)  Core(TM)\ti5 "), QStringLiteral("Equipo   de prueba"),
        QStringLiteral(" 00-1A-2B-3C-4D-5E\n"), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7))};
    std::int32_t aleatorio = 123456789;
    int generaciones_sacadas = 0;
    std::unique_ptr<TF_Configuracion> configuracion;
    std::unique_ptr<TF_Consultas_BD> bd;

    QString Fichero() const { return carpeta.filePath(QStringLiteral("ORVALIS.FDB")); }

    // Crea la base como una instalación nueva.
    bool Instalar(QString &error)
    {
        ajustes.carpeta_instalacion = carpeta.path();
        ajustes.base_datos = Fichero();
        return Crear_Base_Datos_Orvalis(Fichero(), ajustes.usuario_base_datos, ajustes.contrasena_base_datos,
                                        error);
    }

    // Un arranque del programa: módulo nuevo con su conexión, y su creación.
    bool Arrancar(QString &error)
    {
        Parar();
        static int conexiones = 0;
        configuracion = std::make_unique<TF_Configuracion>([this] { return identidad; },
                                                           [this] {
                                                               ++generaciones_sacadas;
                                                               return aleatorio;
                                                           });
        bd = std::make_unique<TF_Consultas_BD>(QStringLiteral("prueba-%1").arg(++conexiones));
        ajustes.carpeta_instalacion = carpeta.path();
        ajustes.base_datos = Fichero();
        return Arrancar_Base_de_Datos(*bd, ajustes, *configuracion, error);
    }

    void Parar()
    {
        bd.reset();
        configuracion.reset();
    }

    // Sentencia directa sobre la conexión del módulo, confirmada.
    bool SQL(const QString &sentencia, const QVariantList &valores = {})
    {
        tipo_consulta_bd consulta(bd->Conexion());
        return Ejecutar_Sentencia(consulta, sentencia, valores) && bd->Conexion().Commit();
    }

    // Primer valor de la primera fila de una consulta hecha desde otra conexión, abierta para
    // ella: lo que verá el próximo arranque del programa.
    QVariant Valor_Otra_Conexion(const QString &sentencia, const QVariantList &valores = {})
    {
        static int otras = 0;
        tipo_conexion_bd otra(QStringLiteral("prueba-otra-%1").arg(++otras));
        QString error;
        if (!otra.Abrir(ajustes.ubicacion_base_datos(), ajustes.usuario_base_datos,
                        ajustes.contrasena_base_datos, error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        tipo_consulta_bd consulta(otra);
        QVariant valor;
        if (Ejecutar_Sentencia(consulta, sentencia, valores) && consulta.consulta.next())
            valor = consulta.consulta.value(0);
        consulta.consulta.finish();
        otra.Commit();
        return valor;
    }

    // Primer valor de la primera fila de una consulta directa.
    QVariant Valor(const QString &sentencia, const QVariantList &valores = {})
    {
        tipo_consulta_bd consulta(bd->Conexion());
        QVariant valor;
        if (Ejecutar_Sentencia(consulta, sentencia, valores) && consulta.consulta.next())
            valor = consulta.consulta.value(0);
        consulta.consulta.finish();
        bd->Conexion().Commit();
        return valor;
    }
};

// Prueba sobre una instalación recién creada y ya arrancada una vez.
class tipo_prueba_con_base : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(base.Instalar(error)) << error.toStdString();
        ASSERT_TRUE(base.Arrancar(error)) << error.toStdString();
    }

    TF_Consultas_BD &bd() { return *base.bd; }

    tipo_base_prueba base;
};
