'''System-information service stand-in for the test session.

Bus name com.tarvo.system.info, object /CustdomObject, interface
com.tarvo.system.info.interface:
  start_diagnosis_daemon()   replies at once (empty reply); then, unless
                             automatic answers are off, emits
                             ReturnSignal(s) with the configured result
                             from the main loop, after the reply (after
                             the configured delay, if any).  With the start
                             mode "fail" it answers with an error instead,
                             with "never" it does not answer at all.
  export_info_daemon(ab) -> s   replies with the configured export answer
                             (default "Info has Been Export At Desktop"),
                             or fails with the configured error text.
  signal ReturnSignal(s).

It never touches files (nothing is collected, nothing is exported).

Parameters (JSON, optional): "result" (default "ok"), "auto_return"
(default true), "export_reply", "start_mode" ("reply", "fail" or "never"),
"return_delay_ms" (default 0), "export_error" (default "": no error).

Mock interface additions (org.freedesktop.DBus.Mock):
  SetDiagnosisResult(s), SetAutoReturn(b), SetExportReply(s),
  SetStartMode(s), SetReturnDelay(u), SetExportError(s);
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
START_MODES = ('reply', 'fail', 'never')
ERROR_NAME = 'com.tarvo.system.info.Error.Failed'


def load(mock, parameters):
    mock.diagnosis_result = str(parameters.get('result', 'ok'))
    mock.auto_return = bool(parameters.get('auto_return', True))
    mock.export_reply = str(parameters.get('export_reply', EXPORT_OK))
    mock.start_mode = _start_mode(parameters.get('start_mode', 'reply'))
    mock.return_delay_ms = int(parameters.get('return_delay_ms', 0))
    mock.export_error = str(parameters.get('export_error', ''))
    # Calls left without an answer (start mode "never"); kept so that
    # nothing answers them by accident.
    mock.unanswered = []


def _start_mode(mode):
    mode = str(mode)
    if mode not in START_MODES:
        raise dbus.exceptions.DBusException(f'unknown start mode {mode!r}',
                                            name='org.freedesktop.DBus.Error.InvalidArgs')
    return mode


def _send_result(mock, result):
    mock.EmitSignal(MAIN_IFACE, 'ReturnSignal', 's', [result])
    return False


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='',
                     async_callbacks=('reply', 'error'))
def start_diagnosis_daemon(self, reply, error):
    if self.start_mode == 'never':
        self.unanswered.append((reply, error))
        return
    if self.start_mode == 'fail':
        error(dbus.exceptions.DBusException('the diagnosis could not be started',
                                            name=ERROR_NAME))
        return
    reply()
    if self.auto_return:
        if self.return_delay_ms > 0:
            GLib.timeout_add(self.return_delay_ms, _send_result, self, self.diagnosis_result)
        else:
            GLib.idle_add(_send_result, self, self.diagnosis_result)


@dbus.service.method(MAIN_IFACE, in_signature='ab', out_signature='s')
def export_info_daemon(self, _statuses):
    if self.export_error:
        raise dbus.exceptions.DBusException(self.export_error, name=ERROR_NAME)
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


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetStartMode(self, mode):
    self.start_mode = _start_mode(mode)


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetReturnDelay(self, delay_ms):
    self.return_delay_ms = int(delay_ms)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetExportError(self, text):
    self.export_error = str(text)
