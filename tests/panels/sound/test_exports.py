#!/usr/bin/python3
'''The program, with its panels' module, exports the sound page's names that
the outside panels may reach, and none of the accessors that only its tests
use.'''
import subprocess
import sys

# The program and its panels' module (loaded into the global scope).
names = set()
for program in sys.argv[1:]:
    out = subprocess.run(['nm', '-D', '--defined-only', program], check=True,
                         capture_output=True, text=True).stdout
    names |= {line.split()[-1] for line in out.splitlines() if line.strip()}

wanted = ['add_volume_control_app', 'destroy_volume_control', 'gvc_mixer_dialog_new',
          'gvc_mixer_dialog_set_page', 'top_builder', 'main_builder', 'dialog',
          'warning_dialog', 'popup_id']
test_only = ['gvc_mixer_dialog_get_parts', 'gvc_mixer_dialog_get_bar',
             'gvc_mixer_dialog_get_output_chooser', 'gvc_mixer_dialog_get_application_count',
             'gvc_mixer_dialog_get_monitor', 'gvc_sound_theme_chooser_get_parts',
             'volume_control_get_control', 'volume_control_get_dialog',
             'volume_control_get_warning_dialog', 'gvc_channel_bar_get_scale',
             'gvc_channel_bar_get_mute_button', 'gvc_combo_box_get_combo',
             'gvc_combo_box_get_button', 'gvc_speaker_test_get_control',
             'gvc_speaker_test_get_button', 'gvc_speaker_test_get_device',
             'gvc_mixer_card_is_changing_profile', 'gvc_mixer_card_get_target_profile',
             'gvc_level_bar_get_layout', 'gvc_level_bar_get_redraw_count']
missing = [n for n in wanted if n not in names]
leaked = [n for n in test_only if n in names]
print('missing exports:', missing or 'none')
print('test accessors in the program:', leaked or 'none')
sys.exit(1 if missing or leaked else 0)
