"""What a screen reader user meets on a page: focusable controls without a
name, controls named by their value, sliders without value text.

    problems = audit(app.frame)        # [] when the page is fine
"""

import re

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

import pyatspi  # noqa: E402

# Roles whose objects a user operates; their name is what a screen reader
# says for them.
CONTROLS = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text",
    "password text", "spin button", "slider", "table", "tree table", "list", "list box",
    "page tab", "menu item", "check menu item", "radio menu item", "icon", "calendar",
    "layered pane", "canvas", "drawing area", "scroll bar", "entry", "link",
}
NUMBER = re.compile(r"^[\s+-]*[0-9][0-9.,:\s%]*$")


def _states(node):
    try:
        return node.getState()
    except Exception:  # noqa: BLE001 - the object went away
        return None


def _value_text(node):
    try:
        value = node.get_value_iface()
        return Atspi.Value.get_text(value) if value is not None else None
    except Exception:  # noqa: BLE001
        return None


def _text(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except Exception:  # noqa: BLE001
        return None


def _selected_item(node):
    """The shown item of a combo box (what GTK names it by when it has no name)."""
    try:
        for child in node:
            for item in child or []:
                if item is not None and _states(item) and _states(item).contains(pyatspi.STATE_SELECTED):
                    return item.name
    except Exception:  # noqa: BLE001
        pass
    return None


def _label(node):
    """The text of the labels a control is labelled by (what a screen reader
    says for a field named by the label beside it), or ""."""
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() == Atspi.RelationType.LABELLED_BY:
                names = [relation.getTarget(i).name for i in range(relation.getNTargets())]
                return " ".join(n for n in names if n).strip()
    except Exception:  # noqa: BLE001
        pass
    return ""


def _describe(node):
    try:
        return f"{node.getRoleName()} {node.name!r} (in {node.parent.getRoleName()} {node.parent.name!r})"
    except Exception:  # noqa: BLE001
        return repr(node)


def audit(root):
    """The problems of the showing, focusable controls below `root`."""
    problems = []

    def visit(node, depth=0):
        if node is None or depth > 60:
            return
        states = _states(node)
        if states is None or not states.contains(pyatspi.STATE_SHOWING):
            return
        role = node.getRoleName()
        if role in ("table cell", "tree item", "list item") and not states.contains(pyatspi.STATE_FOCUSED):
            return  # rows are read by their contents; their list is checked
        if role in CONTROLS and states.contains(pyatspi.STATE_FOCUSABLE) \
                and states.contains(pyatspi.STATE_SENSITIVE):
            name = (node.name or "").strip()
            if not name and role in ("text", "entry", "password text", "spin button"):
                name = _label(node)  # a field named by its label
            if not name:
                problems.append(f"no name: {_describe(node)}")
            elif NUMBER.match(name):
                problems.append(f"named by a number: {_describe(node)}")
            elif role in ("text", "entry") and name == (_text(node) or "").strip():
                problems.append(f"named by its text: {_describe(node)}")
            elif role == "combo box" and name == (_selected_item(node) or "").strip():
                problems.append(f"named by its choice: {_describe(node)}")
            if role == "slider":
                text = (_value_text(node) or "").strip()
                if not text or NUMBER.match(text) and "%" not in text:
                    problems.append(f"no value text ({text!r}): {_describe(node)}")
        try:
            children = list(node)
        except Exception:  # noqa: BLE001
            children = []
        for child in children:
            visit(child, depth + 1)

    visit(root)
    return problems
