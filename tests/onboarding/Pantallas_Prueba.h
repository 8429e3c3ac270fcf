#pragma once
// Piezas comunes de las pruebas de las pantallas de alta: una instalación arrancada, las
// listas recibidas del servidor y la lectura de entradas de configuración.

#include "Base_de_Pruebas.h"
#include "Qt_en_Pruebas.h"

#include "Ajustes_Instalacion.h"
#include "Formulario_Configuracion.h"

#include <QApplication>
#include <QWidget>

// Países, ciudades con servicio profesional y sectores como los deja el trabajador de
// actualizaciones (el elemento 0 de relleno).
inline void Fijar_Listas_Recibidas()
{
    auto &c = vg_configuracion_alerta_pc;
    c.vector_paises_con_servicio = {
        {}, {QStringLiteral("España"), 34, 9, 6, 7}, {QStringLiteral("Perú"), 51, 9, 9, 9}};
    c.vector_ciudades_con_servicio = {{},
                                      {QStringLiteral("España"), 1, QStringLiteral("Lugo"),
                                       QStringLiteral("Policía Local de Lugo"), QStringLiteral("982297000")},
                                      {QStringLiteral("Portugal"), 2, QStringLiteral("Oporto"),
                                       QStringLiteral("PSP Oporto"), QStringLiteral("351222000")},
                                      {QStringLiteral("España"), 3, QStringLiteral("Madrid"),
                                       QStringLiteral("Policía Municipal"), QStringLiteral("915880000")}};
    c.vector_sectores_recibidos = {{}, {1, QStringLiteral("Farmacia")}, {2, QStringLiteral("Joyería")}};
}

// Un cliente con los seis datos que hacen falta (sin departamento, país ni id).
inline tipo_vg_datos_cliente Cliente_Completo()
{
    tipo_vg_datos_cliente cliente;
    cliente.documento_identificacion = QStringLiteral("B12345678");
    cliente.nombre = QStringLiteral("Farmacia Núñez");
    cliente.direccion = QStringLiteral("C/ Mayor 1");
    cliente.ciudad = QStringLiteral("Lugo");
    cliente.sector = QStringLiteral("Farmacia");
    cliente.email = QStringLiteral("f@x.es");
    return cliente;
}

class tipo_prueba_pantalla : public tipo_prueba_con_base {
protected:
    void SetUp() override
    {
        tipo_prueba_con_base::SetUp();
        Fijar_Listas_Recibidas();
        vg_ajustes_instalacion.correo_contacto = QStringLiteral("ayuda@orvalis.test");
        vg_ajustes_instalacion.telefonos_contacto = QStringLiteral("600 111 222");
    }

    QString Entrada(const char *concepto)
    {
        return bd().Consulta_T_Configuraciones(QString::fromUtf8(concepto)).valor;
    }
    bool Hay_Entrada(const char *concepto)
    {
        return bd().Consulta_T_Configuraciones(QString::fromUtf8(concepto)).id_configuracion != -1;
    }
    int Filas(const char *tabla)
    {
        return base.Valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))).toInt();
    }
};

template <typename T> T *Control(QWidget &ventana, const char *nombre)
{
    T *control = ventana.findChild<T *>(QString::fromUtf8(nombre));
    if (!control)
        ADD_FAILURE() << "falta el control " << nombre;
    return control;
}
