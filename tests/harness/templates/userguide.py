'''User-guide service stand-in, on the session bus.

Bus name com.tarvoUserGuide.hotel_<real uid>, object "/", interface
com.guide.hotel:
  showGuide(s)   records the call and shows nothing; empty reply.
'''

import os

import dbus

BUS_NAME = f'com.tarvoUserGuide.hotel_{os.getuid()}'
MAIN_OBJ = '/'
MAIN_IFACE = 'com.guide.hotel'
SYSTEM_BUS = False


def load(_mock, _parameters):
    pass


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='')
def showGuide(self, _name):
    pass
