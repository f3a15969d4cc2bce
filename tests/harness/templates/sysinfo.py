'''System-information service stand-in for the test session.

Bus name com.tarvo.system.info, object /CustdomObject, interface
com.tarvo.system.info.interface:
  start_diagnosis_daemon()   replies at once (empty reply); then, unless
                             automatic answers are off, emits
                             ReturnSignal(s) with the configured result
                             from the main loop, after the reply.
  export_info_daemon(ab) -> s   replies with the configured export answer
                             (default "Info has Been Export At Desktop").
  signal ReturnSignal(s).

It never touches files (nothing is collected, nothing is exported).

Parameters (JSON, optional): "result" (default "ok"), "auto_return"
(default true), "export_reply".

Mock interface additions (org.freedesktop.DBus.Mock):
  SetDiagnosisResult(s), SetAutoReturn(b), SetExportReply(s);
  a test can also send the signal itself with EmitSignal.
'''

import dbus
from gi.repository import GLib

from dbusmock import MOCK_IFACE

BUS_NAME = 'com.tarvo.system.info'
MAIN_OBJ = '/CustdomObject'
MAIN_IFACE = 'com.tarvo.system.info.interface'
SYSTEM_BUS = True

EXPORT_OK = 'Info has Been Export At Desktop'


def load(mock, parameters):
    mock.diagnosis_result = str(parameters.get('result', 'ok'))
    mock.auto_return = bool(parameters.get('auto_return', True))
    mock.export_reply = str(parameters.get('export_reply', EXPORT_OK))


def _send_result(mock, result):
    mock.EmitSignal(MAIN_IFACE, 'ReturnSignal', 's', [result])
    return False


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='')
def start_diagnosis_daemon(self):
    if self.auto_return:
        GLib.idle_add(_send_result, self, self.diagnosis_result)


@dbus.service.method(MAIN_IFACE, in_signature='ab', out_signature='s')
def export_info_daemon(self, _statuses):
    return self.export_reply


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetDiagnosisResult(self, result):
    self.diagnosis_result = str(result)


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetAutoReturn(self, on):
    self.auto_return = bool(on)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetExportReply(self, reply):
    self.export_reply = str(reply)
