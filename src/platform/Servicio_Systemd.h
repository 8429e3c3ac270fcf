#pragma once
// El programa como servicio de usuario de systemd (orvalis.service, Type=notify): avisa cuando
// está listo y, mientras el bucle de mensajes del hilo principal funciona, da señales de vida;
// si el hilo principal se queda parado, dejan de llegar y systemd lo mata y lo vuelve a
// arrancar. Fuera del servicio (sin NOTIFY_SOCKET) nada de esto hace nada.

class QObject;

// READY=1: la base está abierta y la primera ventana (o la bandeja) a la vista, o un cuadro
// espera al usuario. Una sola vez por proceso; las demás llamadas no hacen nada. Va con
// MAINPID=<este proceso>: tras una actualización, la copia nueva toma así el servicio antes de
// que termine la anterior, que la arrancó (NotifyAccess=all).
void Avisar_Servicio_Listo();

// Si el programa corre como servicio (NOTIFY_SOCKET).
bool Bajo_Servicio_Systemd();

// Antes de arrancar la copia que toma el servicio de esta: las señales de vida que pide
// WATCHDOG_USEC serán suyas, no solo de este proceso (WATCHDOG_PID).
void Preparar_Relevo_Servicio();

// Manda WATCHDOG=1 desde el bucle de eventos del hilo que llama, a la mitad del intervalo que
// pide systemd (WATCHDOG_USEC), mientras `contexto` exista. Sin vigilancia pedida no hace nada.
void Vigilar_Bucle_Servicio(QObject *contexto);
