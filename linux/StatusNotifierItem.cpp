/*
 * Offers a tray icon and its menu to the desktop as two D-Bus objects, one speaking
 * StatusNotifierItem and the other dbusmenu. Show takes a bus name of the item's own, and once the
 * bus grants it, Register announces that name to the desktop's watcher; Hide withdraws both. The
 * host then reads properties and calls methods, which the static callbacks answer from look_,
 * shown_ and the live GtkMenu. Menu clicks are answered first and carried out later from an idle
 * callback. All of it relies on the main loop running.
 */
#include "linux/StatusNotifierItem.h"

#include <string_view>

#include "linux/Dialogs.h"

namespace sljy::gtk {

namespace {

// The watcher's bus name is its interface name too, so Register passes this constant for both.
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";

// GDBus checks incoming calls against this description before the callbacks run, which is why they
// unpack their arguments without testing types. A method or property added here needs a branch in
// the matching callback, and a property's value must have the type declared here.
constexpr char kInterfacesXml[] = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})"/>
      <arg type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg type="u"/><arg type="i"/></signal>
    <signal name="ItemActivationRequested"><arg type="i"/><arg type="u"/></signal>
  </interface>
</node>)xml";

// The menu's layout never changes while the program runs.
constexpr guint32 kMenuRevision = 1;
constexpr guint32 kMenuVersion = 3;

// Whether a host asked for this property. A missing or empty list asks for everything: [] accepts
// "label" and "enabled" alike, while ["label"] accepts "label" alone.
bool Wanted(GVariant* names, const char* name) {
  if (!names || g_variant_n_children(names) == 0) return true;
  GVariantIter iter;
  g_variant_iter_init(&iter, names);
  const char* wanted = nullptr;
  while (g_variant_iter_next(&iter, "&s", &wanted))
    if (g_strcmp0(wanted, name) == 0) return true;
  return false;
}

// The value is floating, so the container or reply it is put into takes it over.
GVariant* EmptyPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

// The process id keeps the bus name apart from other processes' items: process 4242 asks for
// "org.kde.StatusNotifierItem-4242-1". Both objects are exported here, before Show takes the name,
// so a host that hears of the item can query it at once.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, GtkMenu* menu, Look look, Handlers handlers)
    : bus_(static_cast<GDBusConnection*>(g_object_ref(bus))),
      menu_(menu),
      look_(std::move(look)),
      handlers_(std::move(handlers)),
      busName_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1"),
      info_(g_dbus_node_info_new_for_xml(kInterfacesXml, nullptr)) {
  // The empty third slot is the property setter: the described properties are all read-only.
  static const GDBusInterfaceVTable item{OnItemCall, OnItemProperty, nullptr, {}};
  static const GDBusInterfaceVTable menuTable{OnMenuCall, OnMenuProperty, nullptr, {}};
  GError* raw = nullptr;
  itemObject_ = g_dbus_connection_register_object(
      bus_.get(), kPath, g_dbus_node_info_lookup_interface(info_.get(), kItemInterface), &item, this, nullptr,
      &raw);
  // An id of 0 means the export failed. That is logged and the constructor goes on, with the
  // destructor skipping the id.
  if (!itemObject_) {
    const GErrorPtr error(raw);
    g_warning("The tray icon could not be offered on the bus: %s", error->message);
    // The error was freed with its owner above, and GLib wants a null pointer before the variable
    // is used again.
    raw = nullptr;
  }
  menuObject_ = g_dbus_connection_register_object(
      bus_.get(), kMenuPath, g_dbus_node_info_lookup_interface(info_.get(), kMenuInterface), &menuTable, this,
      nullptr, &raw);
  if (!menuObject_) {
    const GErrorPtr error(raw);
    g_warning("The tray menu could not be offered on the bus: %s", error->message);
  }
}

StatusNotifierItem::~StatusNotifierItem() {
  // Goes first, so that a registration still under way ends as cancelled and its callback leaves
  // the item alone.
  registration_.reset();
  if (nameOwner_) g_bus_unown_name(nameOwner_);
  if (menuObject_) g_dbus_connection_unregister_object(bus_.get(), menuObject_);
  if (itemObject_) g_dbus_connection_unregister_object(bus_.get(), itemObject_);
}

void StatusNotifierItem::Show() {
  if (shown_) return;
  // Set before the signal goes out, because a host reacts by reading Status, which is answered
  // from this flag.
  shown_ = true;
  EmitItemSignal("NewStatus", g_variant_new("(s)", "Active"));
  // The name arrives later, in OnNameAcquired, which then registers the item. Without queueing, a
  // name held by someone else is reported to OnNameLost instead of being waited for.
  if (!nameOwner_)
    nameOwner_ =
        g_bus_own_name_on_connection(bus_.get(), busName_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                     OnNameAcquired, OnNameLost, this, nullptr);
  else if (nameOwned_)
    Register();
}

void StatusNotifierItem::Hide() {
  if (!shown_) return;
  shown_ = false;
  // A late answer from the watcher must not report a hidden icon as registered.
  registration_.reset();
  // Sent while the name is still held, so hosts hear of the change from an item they can still
  // reach.
  EmitItemSignal("NewStatus", g_variant_new("(s)", "Passive"));
  // Without its name the item is gone from every watcher and panel: nothing of the program stays in a
  // tray, also where a panel would keep a passive item in its overflow.
  if (nameOwner_) g_bus_unown_name(std::exchange(nameOwner_, 0));
  // Cleared by hand, so that after the next Show RegisterAgain waits until the name has been
  // granted anew.
  nameOwned_ = false;
}

// Announces the item once more, for a watcher that does not know it yet. While the name is still
// being asked for this does nothing, since OnNameAcquired will register anyway.
void StatusNotifierItem::RegisterAgain() {
  if (shown_ && nameOwned_) Register();
}

void StatusNotifierItem::OnNameAcquired(GDBusConnection*, const gchar*, gpointer self) noexcept {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->nameOwned_ = true;
  // The name comes from the main loop some time after Show, so the wish to be seen is checked
  // again.
  if (item->shown_) item->Register();
}

void StatusNotifierItem::OnNameLost(GDBusConnection*, const gchar* name, gpointer self) noexcept {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Not ours to have (another process holds it) or the bus went: the tray's timer gives the game back.
  if (item->shown_) g_warning("The tray icon's bus name %s is not ours", name);
  // shown_ stays set, but without the name RegisterAgain no longer announces an item that hosts
  // could not reach.
  item->nameOwned_ = false;
}

void StatusNotifierItem::Register() {
  registration_.reset(g_cancellable_new());  // an earlier registration's answer is no longer wanted
  // The call does not start a watcher where none runs, and a watcher silent for 5000 ms counts as
  // a failure. A failure is just logged here; `registered` runs on success alone, so its absence
  // is the caller's sign that no icon was taken.
  g_dbus_connection_call(
      bus_.get(), kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierItem",
      g_variant_new("(s)", busName_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000,
      registration_.get(),
      [](GObject* source, GAsyncResult* result, gpointer self) noexcept {
        GError* raw = nullptr;
        const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
        const GErrorPtr error(raw);
        if (!reply) {
          // Cancelled: the item may be gone.
          if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_debug("The tray's watcher did not take the icon: %s", error->message);
          return;
        }
        // `self` is first used here, after a reply has come: on the cancelled path it may point to
        // a destroyed item.
        auto* item = static_cast<StatusNotifierItem*>(self);
        if (item->handlers_.registered) RunGuarded(item->handlers_.registered);
      },
      this);
}

// Without a destination the signal goes to whoever listens. The floating parameters are consumed
// by the call.
void StatusNotifierItem::EmitItemSignal(const char* name, GVariant* parameters) {
  g_dbus_connection_emit_signal(bus_.get(), nullptr, kPath, kItemInterface, name, parameters, nullptr);
}

// Returns a new floating value of the type declared in the XML, or null for an unknown name, which
// OnItemProperty turns into a D-Bus error.
GVariant* StatusNotifierItem::ItemProperty(const char* name) const {
  const std::string_view property(name);
  if (property == "Category") return g_variant_new_string("ApplicationStatus");
  if (property == "Id") return g_variant_new_string(look_.id.c_str());
  if (property == "Title") return g_variant_new_string(look_.title.c_str());
  if (property == "Status") return g_variant_new_string(shown_ ? "Active" : "Passive");
  if (property == "WindowId") return g_variant_new_int32(0);
  if (property == "IconName") return g_variant_new_string(look_.iconName.c_str());
  if (property == "IconThemePath") return g_variant_new_string(look_.iconThemePath.c_str());
  // The protocol wants 32-bit ARGB in network byte order, row by row, so an icon of 22 by 22
  // pixels takes 22 * 22 * 4 = 1936 bytes. The bytes are passed on as they stand, without
  // conversion or a check against width and height. Without bytes the list is empty and the host
  // is left with IconName.
  if (property == "IconPixmap") {
    if (look_.pixmap.argb.empty()) return EmptyPixmaps();
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, look_.pixmap.argb.data(), look_.pixmap.argb.size(), 1);
    GVariant* pixmap = g_variant_new("(ii@ay)", look_.pixmap.width, look_.pixmap.height, bytes);
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1);
  }
  if (property == "OverlayIconName" || property == "AttentionIconName" || property == "AttentionMovieName")
    return g_variant_new_string("");
  if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") return EmptyPixmaps();
  // The icon carries no tip text.
  if (property == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", EmptyPixmaps(), "", "");
  // A click on the icon is the way back; the menu is the right click's.
  if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (property == "Menu") return g_variant_new_object_path(kMenuPath);
  return nullptr;
}

void StatusNotifierItem::OnItemCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                                    gpointer self) noexcept {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string_view name(method);
  // Answered before acting, so the host does not wait while a handler runs. This also takes over
  // the invocation, which must not be used afterwards. Scroll gets this empty answer and nothing
  // more.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (name == "Activate" || name == "SecondaryActivate") {
    // A host may still send a click after Hide; a hidden icon does not act on it.
    if (item->shown_ && item->handlers_.activate) RunGuarded(item->handlers_.activate);
  } else if (name == "ContextMenu") {
    // A host that draws no menu of its own asks the item to show it.
    if (item->shown_) gtk_menu_popup_at_pointer(item->menu_, nullptr);
  }
}

GVariant* StatusNotifierItem::OnItemProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                             const gchar* property, GError** error, gpointer self) noexcept {
  GVariant* value = static_cast<StatusNotifierItem*>(self)->ItemProperty(property);
  // GDBus requires the error to be set whenever a property getter returns null.
  if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return value;
}

// The menu's entries are the tray menu's children, numbered from 1 in their order; 0 is the root.
GtkWidget* StatusNotifierItem::MenuEntry(int id) const {
  if (id <= 0) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu_));
  // A number past the end gives null: with three entries, id 3 reads index 2 and id 4 finds
  // nothing. Callers use that as their test for a known id.
  auto* entry = static_cast<GtkWidget*>(g_list_nth_data(children, static_cast<guint>(id - 1)));
  // Frees the list alone; the widgets belong to the menu, so the returned pointer is borrowed.
  g_list_free(children);
  return entry;
}

// Builds the dictionary for one entry, limited to the names asked for. Values that equal the
// protocol's defaults are left out: an entry that is enabled and visible carries neither property.
// An unknown id yields an empty dictionary, so OnMenuCall checks ids beforehand.
GVariant* StatusNotifierItem::MenuEntryProperties(int id, GVariant* names) const {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  if (id == 0) {
    if (Wanted(names, "children-display"))
      g_variant_builder_add(&properties, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&properties);
  }
  GtkWidget* entry = MenuEntry(id);
  // Tested before the general case, because a separator is a GtkMenuItem as well and would
  // otherwise be sent as an entry with a label. The type checks also accept null.
  if (GTK_IS_SEPARATOR_MENU_ITEM(entry)) {
    if (Wanted(names, "type"))
      g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
  } else if (GTK_IS_MENU_ITEM(entry)) {
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(entry));
    if (Wanted(names, "label"))
      g_variant_builder_add(&properties, "{sv}", "label", g_variant_new_string(label ? label : ""));
  }
  if (entry && !gtk_widget_get_sensitive(entry) && Wanted(names, "enabled"))
    g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(FALSE));
  if (entry && !gtk_widget_get_visible(entry) && Wanted(names, "visible"))
    g_variant_builder_add(&properties, "{sv}", "visible", g_variant_new_boolean(FALSE));
  return g_variant_builder_end(&properties);
}

// Builds the (id, properties, children) tree that GetLayout returns. Depth 0 asks for no children
// and -1 for all levels. With three entries, parent 0 and depth 1 give the root with ids 1 to 3,
// each built at depth 0. At depth -1 the entries are built with -2, which does no harm: just the
// root has children here, and an entry's own submenu is not followed.
GVariant* StatusNotifierItem::MenuLayout(int parent, int depth, GVariant* names) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (parent == 0 && depth != 0) {
    GList* entries = gtk_container_get_children(GTK_CONTAINER(menu_));
    // The count fixes the ids: they run from 1 without gaps, matching what MenuEntry looks up.
    const int count = static_cast<int>(g_list_length(entries));
    g_list_free(entries);
    for (int id = 1; id <= count; ++id)
      g_variant_builder_add(&children, "v", MenuLayout(id, depth - 1, names));
  }
  // The children builder is consumed here even when nothing was added, giving an empty array.
  return g_variant_new("(i@a{sv}av)", parent, MenuEntryProperties(parent, names), &children);
}

void StatusNotifierItem::Click(int id) {
  // After the answer: a command may ask the player first, in a dialog with a loop of its own.
  clickedId_ = id;
  // A single id is remembered, so if a second click comes before the idle callback runs, the later
  // entry is the one activated.
  click_.reset(g_idle_add(
      [](gpointer self) noexcept -> gboolean {
        auto* item = static_cast<StatusNotifierItem*>(self);
        // Returning G_SOURCE_REMOVE ends this source, so its owner must let go of the id without
        // removing it. This has to happen before the activation: a command with a loop of its own
        // may let another Click store a new source here, and releasing afterwards would lose that
        // one.
        item->click_.release();
        // Looked up again at the last moment, since the id was checked when the event came and the
        // menu may differ by now.
        GtkWidget* entry = item->MenuEntry(item->clickedId_);
        // The host may show an outdated menu, so an entry disabled meanwhile is not activated. The
        // root's id 0 finds no widget and also ends here.
        if (GTK_IS_MENU_ITEM(entry) && !GTK_IS_SEPARATOR_MENU_ITEM(entry) && gtk_widget_is_sensitive(entry))
          gtk_menu_item_activate(GTK_MENU_ITEM(entry));
        return G_SOURCE_REMOVE;
      },
      this));
}

// Serves the dbusmenu methods. Each path answers the invocation once, and answering gives it up,
// so a branch that reports an error must return at once.
void StatusNotifierItem::OnMenuCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                    const gchar* method, GVariant* parameters,
                                    GDBusMethodInvocation* invocation, gpointer self) noexcept {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string_view name(method);
  // 0 is the root, which stands for the menu itself and has no entry widget.
  const auto known = [item](int id) { return id == 0 || item->MenuEntry(id) != nullptr; };
  const auto noSuchEntry = [invocation](int id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "No menu entry %d", id);
  };
  if (name == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = 0;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
    // The "@" in the format hands out a new reference, which this owner drops when the branch
    // ends.
    const GVariantPtr owned(names);
    if (!known(parent)) return noSuchEntry(parent);
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u@(ia{sv}av))", kMenuRevision, item->MenuLayout(parent, depth, names)));
  } else if (name == "GetGroupProperties") {
    GVariant* ids = nullptr;
    GVariant* names = nullptr;
    g_variant_get(parameters, "(@ai@as)", &ids, &names);
    const GVariantPtr ownedIds(ids);
    const GVariantPtr ownedNames(names);
    GVariantBuilder result;
    g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
    gsize count = 0;
    // The numbers lie inside `ids` and are not copied; ownedIds keeps them valid through the loop.
    const auto* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
    // Unknown ids are left out instead of failing the whole request: [1, 99] in a menu of three
    // entries brings back the properties of 1 alone.
    for (gsize i = 0; i < count; ++i)
      if (known(list[i]))
        g_variant_builder_add(&result, "(i@a{sv})", list[i], item->MenuEntryProperties(list[i], names));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
  } else if (name == "GetProperty") {
    gint32 id = 0;
    const char* property = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &property);
    if (!known(id)) return noSuchEntry(id);
    // A new variant is floating; sinking it gives the owner a real reference to drop. The null
    // list asks for all properties, from which the wanted one is picked.
    const GVariantPtr properties(g_variant_ref_sink(item->MenuEntryProperties(id, nullptr)));
    GVariant* value = g_variant_lookup_value(properties.get(), property, nullptr);
    if (!value)
      return g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                   "No property %s", property);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    // The lookup returned a reference of its own and the reply took another, so this one is
    // released.
    g_variant_unref(value);
  } else if (name == "Event") {
    gint32 id = 0;
    const char* event = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
    if (!known(id)) return noSuchEntry(id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Other events, such as hovering, are acknowledged and otherwise ignored.
    if (g_strcmp0(event, "clicked") == 0) item->Click(id);
  } else if (name == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    const char* event = nullptr;
    // -1 means no click so far, as 0 is already the root's id.
    int clicked = -1;
    // Collects the whole group before acting. In a menu of four entries, clicks on 2, 99 and 3
    // report 99 as an error and activate 3: the last click on a known id wins, in line with Click
    // remembering one id.
    while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
      if (!known(id))
        g_variant_builder_add(&errors, "i", id);
      else if (g_strcmp0(event, "clicked") == 0)
        clicked = id;
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
    // After the answer, like a single Event, so the host gets its list of errors without waiting
    // for the command.
    if (clicked >= 0) item->Click(clicked);
  } else if (name == "AboutToShow") {
    // Tells the host that the layout it has is current, in keeping with the constant revision that
    // GetLayout reports.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
  } else if (name == "AboutToShowGroup") {
    // Two empty lists: no entry needs an update and no id is reported as unknown, whatever ids
    // were sent.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                  g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
  } else {
    // GDBus itself turns away methods that the XML does not describe, so this answers for one
    // described there without a branch above; an unanswered invocation would leave the caller
    // waiting for its timeout.
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No method %s", method);
  }
}

// These values are the same for the whole run, so the item behind the user data is not needed. As
// with the icon's properties, null must come with an error set.
GVariant* StatusNotifierItem::OnMenuProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                             const gchar* property, GError** error, gpointer) noexcept {
  const std::string_view name(property);
  if (name == "Version") return g_variant_new_uint32(kMenuVersion);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

}  // namespace sljy::gtk
