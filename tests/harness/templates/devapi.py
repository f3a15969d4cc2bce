'''Privileged command service stand-in (cn.tarvoos.TarvoDevAPI).

Object "/", interface cn.tarvoos.TarvoDevAPI:
  root_run_cmd(s)   records the command line and runs nothing; empty reply.
'''

import dbus

BUS_NAME = 'cn.tarvoos.TarvoDevAPI'
MAIN_OBJ = '/'
MAIN_IFACE = 'cn.tarvoos.TarvoDevAPI'
SYSTEM_BUS = True


def load(_mock, _parameters):
    pass


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='')
def root_run_cmd(self, _command):
    pass
