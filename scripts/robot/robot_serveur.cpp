// Le robot en ligne : sa boîte à outils (requêtes d'essai, attentes en temps réel, écran de connexion,
// fil des messages, part de l'image qui bouge, compte d'essai) et le scénario du serveur et des comptes,
// joué contre le serveur d'essai donné par « --serveur ».
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/png.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/certificats.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/captures.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/identite.h"
#include "scripts/ecran_connexion/ecran_connexion.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_json.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

// --- Boîte à outils ---

namespace {
// Un corps de requête d'une ou deux clés (hors des routines : GCC y refuse les listes de textes).
Json champ_json(const char* cle, Json v, const char* cle2 = nullptr, Json v2 = nullptr) {
  // The second key goes in only when cle2 is given; without it v2 is dropped.
  // champ_json("avance_s", 1200) gives {"avance_s": 1200}, and the object is created as an object
  // from the start, so its type does not depend on what is stored in it.
  Json j = Json::object();
  j[cle] = std::move(v);
  if (cle2) j[cle2] = std::move(v2);
  return j;
}
}  // namespace

// Sends no token, unlike _comme. The path and body are taken by value because the coroutine frame
// must own them while the request is suspended; a reference to a caller's temporary could outlive
// its object.
moteur::Tache<ReponseServeur> RobotEssai::_essai_serveur(std::string chemin, Json corps) {
  moteur::Lien<Reseau> r = RS;
  // Without the service the answer is marked as a network failure, so callers go through the same
  // error path as for a server that cannot be reached.
  if (!r) co_return ReponseServeur{.reseau = true, .message = "service Reseau absent"};
  co_return co_await r->requete("POST", std::move(chemin), std::move(corps));
}

// Same path as _essai_serveur, but with a chosen method and an explicit token as the last
// argument, so a test can send a request with another account's token without touching R->jeton.
moteur::Tache<ReponseServeur> RobotEssai::_comme(std::string jeton, std::string methode, std::string chemin, Json corps) {
  moteur::Lien<Reseau> r = RS;
  if (!r) co_return ReponseServeur{.reseau = true, .message = "service Reseau absent"};
  co_return co_await r->requete(std::move(methode), std::move(chemin), std::move(corps), std::move(jeton));
}

// The answer is thrown away: a caller that must know whether the clock really moved calls
// _essai_serveur itself, as the offline time check of section 9 does.
moteur::Tache<> RobotEssai::_horloge(int secondes) {
  (void)co_await _essai_serveur("/v1/essai/horloge", champ_json("avance_s", secondes));
}

// Probes the condition every 0.1 s of real time, so a limit of 8.0 means about 80 probes. The time
// spent in the condition is not counted, which makes the limit approximate. Whatever the condition
// captures by reference must live until this task ends; the scenario's lambdas capture locals of
// its own coroutine frame, which stays alive while it awaits.
moteur::Tache<bool> RobotEssai::_attendre_vrai(std::function<bool()> condition, double limite) {
  for (double t = 0.0; t < limite; t += 0.1) {
    if (condition()) co_return true;
    co_await _reel(0.1);
  }
  // One last probe after the final wait: a condition that came true during that last tenth of a
  // second still counts. With a limit of 0 this is the sole probe.
  co_return condition();
}

// Waits for the login screen to be current and to have its identifier field, then gives it 0.6 s
// to settle. The result is a weak link that callers must test: it is empty after 600 frames
// without the screen, and may also be empty if the screen went away during the settling time.
moteur::Tache<moteur::Lien<EcranConnexion>> RobotEssai::_scene_connexion() {
  for (int i = 0; i < 600; ++i) {
    moteur::Lien<EcranConnexion> e = dynamic_cast<EcranConnexion*>(arbre()->ecran_courant());
    if (e && e->champ_id) {
      co_await _reel(0.6);
      co_return e;
    }
    // The wait goes frame by frame, so the limit is counted in frames and not in seconds: 600
    // frames last about 10 s at 60 frames per second.
    co_await _image();
  }
  co_return moteur::Lien<EcranConnexion>{};
}

// Flattens the message feed into one string so that a check can look for a word with find. Each
// label adds its text and a separator, in tree order: two labels "A" and "B" give "A | B | ".
// Labels are not searched for children of their own.
std::string RobotEssai::_texte_messages(const BaseArriere& B) {
  // Chaque message du fil est un panneau ; ses étiquettes sont dans la boîte qu'il tient.
  std::string t;
  // A std::function rather than a plain lambda, because the function calls itself by name to go
  // down into nested boxes.
  const std::function<void(const moteur::Noeud&)> lire = [&](const moteur::Noeud& n) {
    for (std::size_t j = 0; j < n.nombre_enfants(); ++j) {
      const moteur::Noeud* x = n.enfant(j);
      if (const auto* e = dynamic_cast<const moteur::Etiquette*>(x))
        t += e->texte() + " | ";
      else if (x)
        lire(*x);
    }
  };
  // No message box gives an empty text, in which no word will be found.
  if (const moteur::BoiteV* m = B.messages_boite().get())
    for (std::size_t i = 0; i < m->nombre_enfants(); ++i)
      if (const moteur::Noeud* p = m->enfant(i)) lire(*p);
  return t;
}

// Looks for a piece of text in the journal of a base given as JSON. Anything that is not an object
// with a journal array gives false, which lets callers pass a null value when the base could not
// be loaded.
bool RobotEssai::_journal_contient(const Json& base, const std::string& texte) {
  if (!base.is_object() || !base.contains("journal") || !base["journal"].is_array()) return false;
  for (const Json& l : base["journal"]) {
    // An entry that is not a string is searched through its compact JSON form, so a marker stored
    // in a field of an object is found too.
    const std::string s = l.is_string() ? l.get<std::string>() : moteur::json_compact(l);
    if (s.find(texte) != std::string::npos) return true;
  }
  return false;
}

// Takes two captures one second apart and returns the share of sampled pixels that differ, from 0
// to 1. It also returns 0.0 when nothing could be measured: no display, a missing image, or a
// window resized between the two captures.
moteur::Tache<double> RobotEssai::_part_qui_bouge() {
  PorteCaptures* porte = arbre()->affichage() ? PorteCaptures::de(*arbre()) : nullptr;
  if (!porte) co_return 0.0;
  const moteur::ImagePartagee a = co_await porte->image_suivante();
  co_await _reel(1.0);
  // Looked up again after the wait: the raw pointer obtained before the suspension is not kept
  // across it.
  porte = PorteCaptures::de(*arbre());
  if (!porte || !a) co_return 0.0;
  const moteur::ImagePartagee b = co_await porte->image_suivante();
  // The same x and y index both images below, so their sizes must be equal before any pixel is
  // read.
  if (!b || a->largeur() != b->largeur() || a->hauteur() != b->hauteur()) co_return 0.0;
  int n = 0, changes = 0;
  // One pixel in six in each direction, that is one in 36: a 1920 by 1080 image gives 320 × 180 =
  // 57,600 samples.
  for (int y = 0; y < a->hauteur(); y += 6)
    for (int x = 0; x < a->largeur(); x += 6) {
      const std::uint8_t* p = a->pixel(x, y);
      const std::uint8_t* q = b->pixel(x, y);
      // The sum of the three channel gaps, brought to a scale of 0 to 3. The threshold of 0.04 is
      // 10.2 steps out of 255: a total gap of 10 is taken as unchanged, 11 counts as a change.
      const double d = (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2])) / 255.0;
      ++n;
      changes += d > 0.04;
    }
  // Un écran qui a bougé laisse ses deux images à côté du rapport : on voit ce qui a changé.
  if (changes > 0 && !dossier.empty()) {
    // Static, so the number goes on from call to call and a later pair does not overwrite an
    // earlier one: bouge_1_avant.png and bouge_1_apres.png, then bouge_2_avant.png and so on.
    static int paires = 0;
    ++paires;
    for (const auto& [image, quand] : {std::pair{a, "avant"}, std::pair{b, "apres"}})
      if (!moteur::ecrire_png(*image, formater("%s/bouge_%d_%s.png", dossier, paires, quand)))
        moteur::avertir("image d'un écran qui bouge impossible à écrire");
  }
  // The lower bound of 1 avoids dividing by zero on an empty image, and the cast avoids an integer
  // division that would give 0 for any partial change.
  co_return static_cast<double>(changes) / std::max(1, n);
}

// Creates an account by direct request, starts the campaign online and brings up the base screen,
// without going through the login screen. Returns true when the base is displayed with a faction
// chosen; a failed step returns false, and a refused creation is also written to the report.
moteur::Tache<bool> RobotEssai::_compte_en_ligne(std::string identifiant, std::string mot_de_passe) {
  moteur::Lien<Reseau> r = RS;
  if (!r || !C) co_return false;
  r->quitter_session();
  const ReponseServeur c = co_await r->creer_compte(identifiant, mot_de_passe, "");
  // The service and the campaign are weak links tested again after the request: either may have
  // gone while the coroutine was suspended.
  if (!r || !C) co_return false;
  if (!c.ok) {
    _note("Compte d'essai", false, formater("(%s)", c.message));
    co_return false;
  }
  r->mode = "en_ligne";
  C->demarrer_en_ligne(nullptr, 0.0, r->cle_compte());
  // The id of the screen being left is read before the change, because _attendre_base receives it
  // as its point of comparison. The same order is kept for id2 around the choice of faction, and
  // before the clicks of the scenario that lead to the base.
  const std::uint64_t id = arbre()->id_ecran_courant();
  arbre()->changer_ecran("base_arriere");
  if (!co_await _attendre_base(id)) co_return false;
  if (BaseArriere* B = ecran_base(); B && B->panneau_faction() && B->panneau_faction()->visible()) {
    const std::uint64_t id2 = arbre()->id_ecran_courant();
    B->choisir_faction(Factions::DEFAUT);
    if (!co_await _attendre_base(id2)) co_return false;
  }
  if (C) C->accel = 0.0;
  co_return true;
}

// A failed answer becomes an empty object, so readers such as _depot_de fall back to their default
// values without testing for the error themselves.
Json RobotEssai::_marche_vue(const ReponseServeur& r) { return r.ok ? r.d : Json::object(); }

moteur::Tache<Json> RobotEssai::_marche_de(std::string jeton) {
  co_return _marche_vue(co_await _comme(std::move(jeton), "GET", "/v1/marche"));
}

// Reads vue.depot.<ressource>.unites. Each missing or wrongly typed level gives 0, so an absent
// deposit and an empty one look the same: {"depot": {"kervo": {"unites": 5}}} gives 5 for "kervo"
// and 0 for another resource.
int RobotEssai::_depot_de(const Json& vue, const std::string& ressource) {
  if (!vue.is_object() || !vue.contains("depot") || !vue["depot"].is_object()) return 0;
  const Json& d = vue["depot"];
  if (!d.contains(ressource) || !d[ressource].is_object()) return 0;
  return static_cast<int>(moteur::json_entier(d[ressource], "unites", 0));
}

// Types like a player: the field is emptied, clicked, then the text arrives as an input event
// rather than by a direct assignment. Emptying first makes the new text replace the old one, which
// the second password of section 8 relies on.
moteur::Tache<> RobotEssai::_taper_champ(moteur::Controle& champ, std::string texte) {
  // The click suspends the coroutine and the control may be destroyed meanwhile; the weak link,
  // and not the reference, tells whether it is still there.
  moteur::Lien<moteur::Controle> l = &champ;
  if (auto* c = dynamic_cast<moteur::ChampTexte*>(&champ)) c->regler_texte("");
  co_await _clic_bouton(champ);
  if (!l) co_return;
  _injecter(moteur::Evenement::saisie(texte));
  // Two frames are left for the injected event to be handled before the caller goes on to the next
  // field or button.
  co_await _image();
  co_await _image();
}

// --- Scénario du serveur et des comptes ---

namespace {

moteur::Controle* controle(const moteur::Noeud* dans, const char* nom) {
  // A null parent, an unknown name and a node that is not a control all give null, so callers can
  // chain this with visible() and make one single test.
  return dans ? dynamic_cast<moteur::Controle*>(dans->trouver_descendant(nom)) : nullptr;
}
bool visible(const moteur::Controle* c) { return c && c->visible_dans_arbre(); }
double kervo_de(const Json& base) {
  // -1 stands for an amount that cannot be read. A real stock of 0 stays distinct from it, and -1
  // falls outside the tolerances used around expected amounts.
  if (!base.is_object() || !base.contains("ressources")) return -1.0;
  return moteur::json_reel(base["ressources"], "kervo", -1.0);
}

}  // namespace

moteur::Tache<> RobotEssai::_serveur_essai() {
  // The names of the checks, in order. Early exits report failures by index (N[0], N[1], N[3],
  // N[4], N[10]), so inserting or moving a name in CONTROLES means adjusting those indexes.
  const std::vector<std::string>& N = CONTROLES.at("_serveur_essai");
  _annoncer(N);
  moteur::Arbre& a = *arbre();
  // The member RS is what _essai_serveur, _comme and _compte_en_ligne read; it must be set before
  // any of them is called. R is a local link to the same service.
  RS = dynamic_cast<Reseau*>(a.service("Reseau"));
  moteur::Lien<Reseau> R = RS;
  if (!R || !C) {
    _note(N[0], false, "(service Reseau ou Campagne absent)");
    co_return;
  }
  // Le service du réseau ou la campagne partis : le scénario s'arrête, la raison va aux contrôles restants.
  auto perdu = [this, &R] {
    // Called after waits: true means the stop has already been reported, so the caller has only to
    // leave with co_return, without another message.
    if (R && C) return false;
    _arret("le service Reseau ou la campagne n'est plus là");
    return true;
  };
  auto etat_txt = [this]() -> std::string {
    // Looks at the screen that is current at the time of the call. Once the login screen is gone
    // the text is empty, which is why the scenario takes a copy of it before waiting for the base.
    EcranConnexion* e = dynamic_cast<EcranConnexion*>(arbre()->ecran_courant());
    return e && e->lbl_etat ? e->lbl_etat->texte() : "";
  };

  // 1. La liaison : le certificat épinglé, puis un certificat étranger à sa place.
  C->accel = 1.0;
  if (auto v = moteur::Arguments::valeur("--serveur")) R->adresse = *v;
  const ReponseServeur e = co_await R->etat_serveur();
  if (perdu()) co_return;
  // L'état tel que le service l'a lu (protocole, mode d'essai), pris avant la requête suivante.
  const EtatServeur etat_e = R->etat_lu();
  // The swap is made on the client side: the server keeps its own certificate while the client now
  // expects this other one. The second request must therefore fail, and fail as a network error
  // (f.reseau) rather than as an answer from the server.
  moteur::CertificatGenere autre;
  const bool genere = moteur::generer_certificat("autre", {"localhost", "127.0.0.1"}, 2, autre, "Inconnu");
  const std::string garde = R->echanger_certificat_essai(genere ? autre.certificat_pem : "");
  const ReponseServeur f = co_await R->etat_serveur();
  if (perdu()) co_return;
  // The value returned by the first swap is put back before any other request; otherwise the rest
  // of the scenario could not reach the server.
  R->echanger_certificat_essai(garde);
  // The gate for everything that follows: the later sections create accounts, move the clock and
  // change balances, so all three conditions are required before going on.
  const bool essai = e.ok && etat_e.protocole == 1 && etat_e.essai;
  _note("Serveur d'essai joint en HTTPS (certificat épinglé, protocole 1) ; un autre certificat est refusé",
        essai && genere && !f.ok && f.reseau,
        formater("(%s : %s ; autre certificat : %s)", R->adresse,
                 e.ok ? formater("protocole %d%s", etat_e.protocole, etat_e.essai ? "" : ", pas un serveur d'essai")
                      : e.message,
                 f.ok ? "accepté !" : f.message));
  // Pas un serveur d'essai : rien d'autre ne part.
  if (!essai) {
    _arret("pas un serveur d'essai : rien d'autre n'est envoyé");
    co_return;
  }
  co_await _etape("serveur_liaison");
  if (perdu()) co_return;

  // 2. Le compte du robot et la base hors ligne qui lui sera proposée.
  const std::int64_t t = static_cast<std::int64_t>(moteur::Horloges::unix());
  // The last eight digits of the Unix time make a new name for each run: at 1712345678 the account
  // is robot12345678, and the identifier used later for the guest is veil12345678.
  const std::string ident = formater("robot%d", t % 100000000);
  const std::string lie = moteur::remplacer_tout(ident, "robot", "veil");
  const std::string mdp = formater("clef-robot-k%d", static_cast<std::int64_t>(moteur::Aleatoire::partage().brut() % 1000000));
  const std::string mdp_lie = mdp + "-v";
  R->quitter_session();
  R->robot_connexion = true;
  R->mode = "hors_ligne";
  // accel stays at 0 through the sections that compare amounts, and goes back to 1 in section 16,
  // which has to see temps_base grow.
  C->accel = 0.0;
  // The amount 1234 and the journal line below are the marks that section 6 looks for in the
  // server's copy. They are set and saved before the login screen opens, so that the offline base
  // offered there carries them.
  C->ressources["kervo"] = 1234.0;
  C->noter("marque du robot : base hors ligne");
  C->sauvegarder();

  // 3. L'écran de connexion, par le panneau du compte hors ligne comme un joueur (sinon directement).
  bool par_panneau = false;
  if (BaseArriere* B = ecran_base(); B && B->btn_liaison()) {
    co_await _clic_bouton(*B->btn_liaison());
    co_await _reel(0.3);
    co_await capture("serveur_panneau_hors_ligne");
    // The base screen is fetched again after the waits instead of reusing B, which may no longer
    // point to a live screen.
    if (BaseArriere* B2 = ecran_base())
      if (moteur::Controle* v = controle(B2->panneau_compte().get(), "BoutonVersConnexion"); visible(v)) {
        co_await _clic_bouton(*v);
        par_panneau = true;
      }
  }
  if (!par_panneau) a.changer_ecran("connexion");
  moteur::Lien<EcranConnexion> E = co_await _scene_connexion();
  if (!E) {
    _note(N[1], false, "(écran de connexion pas affiché)");
    _arret("l'écran de connexion ne s'est pas affiché");
    co_return;
  }

  // 4. Au repos : les sept commandes, rien qui bouge, le mot de passe masqué, l'adresse réglable.
  static constexpr const char* SEPT[] = {"BoutonConnexion", "BoutonCreer",      "BoutonInvite",   "BoutonHorsLigne",
                                         "BoutonReglages",  "ChampIdentifiant", "ChampMotDePasse"};
  int vus = 0;
  // Each visible control adds 1 and a missing one adds 0, so the expected total is 7.
  for (const char* n : SEPT) vus += visible(controle(E.get(), n));
  // Measured before any click on this screen, while it is at rest. The tolerance below is 0.1 %:
  // on 57,600 samples, 57 changed ones pass and 58 do not.
  const double bouge = co_await _part_qui_bouge();
  if (!E) {
    _arret("l'écran de connexion n'est plus là");
    co_return;
  }
  const bool masque = E->champ_mdp && E->champ_mdp->secret();
  bool adresse_ok = false;
  if (moteur::Controle* b = controle(E.get(), "BoutonReglages")) {
    co_await _clic_bouton(*b);
    co_await _reel(0.2);
    adresse_ok = E && R && visible(E->champ_adresse.get()) && E->champ_adresse->texte() == R->adresse;
    co_await capture("serveur_ecran_connexion_reglages");
    // The second click folds the settings away again, so the next capture and the typing start
    // from the form at rest. The button is looked up again because the coroutine has been
    // suspended since.
    if (moteur::Controle* b2 = controle(E.get(), "BoutonReglages")) co_await _clic_bouton(*b2);
    co_await _reel(0.3);
    co_await capture("serveur_ecran_connexion");
  }
  // The missing screen is reported here and perdu() reports its own case; the short circuit on the
  // next line keeps the two reasons from both being written.
  if (!E) _arret("l'écran de connexion n'est plus là");
  if (!E || perdu()) co_return;
  _note_pixels(N[1], vus == 7 && masque && adresse_ok, bouge < 0.001,
        formater("(%d / %d éléments visibles, pixels qui changent en 1 s : %.2f %%, mot de passe masqué %s, adresse %s)",
                 vus, 7, bouge * 100.0, oui(masque), oui(adresse_ok)));

  // 5. Les noms : fenêtre, titre de l'écran, nom technique et dossier des sauvegardes.
  std::string titre = "?";
  // The title may be a label, whose text is read directly, or an image, whose "nom" metadata is
  // believed only under the conditions below. In any other case the title stays "?" and the name
  // check fails.
  if (moteur::Controle* t = controle(E.get(), "TitreJeu")) {
    if (auto* l = dynamic_cast<moteur::Etiquette*>(t)) {
      titre = l->texte();
    } else if (auto* img = dynamic_cast<moteur::RectTexture*>(t)) {
      // Une image compte si elle se voit, assez haute, montre le logo prévu et ne couvre pas le panneau.
      const moteur::Rect2D r = img->rect_global();
      const moteur::Controle* p = controle(E.get(), "PanneauConnexion");
      // Without the login panel the common area is an empty rectangle, so the image is not held to
      // overlap anything. An overlap needs both a positive width and a positive height: two edges
      // that merely touch do not count.
      const moteur::Rect2D commun = p ? r.intersection(p->rect_global()) : moteur::Rect2D{};
      const bool recouvre = commun.taille.x > 0.0f && commun.taille.y > 0.0f;
      const std::string* image = std::any_cast<std::string>(img->meta("image"));
      if (img->image() && visible(img) && r.taille.y >= 60.0f && image &&
          *image == Identite::chemin_logo() && !recouvre)
        titre = img->meta_ou<std::string>("nom", "?");
    }
  }
  const std::string fenetre = a.fenetre().titre();
  const std::string dossier = moteur::Fichiers::dossier_utilisateur();
  std::string dernier = std::filesystem::path(dossier).filename().string();
  // A path that ends with a separator has an empty filename: for "…/Kervo/" the parent path is
  // "…/Kervo", whose filename is the "Kervo" wanted here.
  if (dernier.empty()) dernier = std::filesystem::path(dossier).parent_path().filename().string();
  _note("Nom affiché « Ostrevalden » (fenêtre, écran de connexion) ; nom technique Kervo et dossier des sauvegardes "
        "inchangés",
        fenetre == "Ostrevalden" && titre == "OSTREVALDEN" && Identite::NOM_TECHNIQUE == "Kervo" && dernier == "Kervo",
        formater("(fenêtre « %s », écran « %s », sauvegardes %s)", fenetre, titre, dossier));

  // 6. Création du compte à l'écran : la base hors ligne proposée, puis envoyée.
  if (moteur::Controle* c = controle(E.get(), "ChampIdentifiant")) co_await _taper_champ(*c, ident);
  // E is tested again before each action because every typing or click suspends the coroutine and
  // the screen may have gone.
  if (moteur::Controle* c = E ? controle(E.get(), "ChampMotDePasse") : nullptr) co_await _taper_champ(*c, mdp);
  // Taken before the click on the creation button, since that click may lead to a change of
  // screen.
  const std::uint64_t id_connexion = a.id_ecran_courant();
  if (moteur::Controle* b = E ? controle(E.get(), "BoutonCreer") : nullptr) co_await _clic_bouton(*b);
  const bool propose = co_await _attendre_vrai([&E] { return E && E->boite_choix && E->boite_choix->visible(); }, 15.0);
  co_await capture("serveur_import_propose");
  if (propose)
    if (moteur::Controle* b = E ? controle(E.get(), "BoutonImporter") : nullptr) co_await _clic_bouton(*b);
  // Kept for the failure message: if the login screen disappears during the wait, its label can no
  // longer be read and this copy is shown instead.
  const std::string statut6 = etat_txt();
  if (!co_await _attendre_base(id_connexion)) {
    _note(N[3], false, formater("(la base du compte n'est pas venue : %s)", E ? etat_txt() : statut6));
    _arret("le compte n'a pas été créé");
    co_return;
  }
  if (perdu()) co_return;
  C->accel = 0.0;
  // Automatic sending is turned off so that the scenario decides what reaches the server; it is
  // turned on again before the disconnection.
  R->file.envoi_auto = false;
  const std::string id_compte = moteur::json_texte(R->compte, "id");
  // The base is read back from the server, not from the local campaign: this is what shows that
  // the import was really kept there.
  const ReponseServeur b4 = co_await R->charger_base();
  if (perdu()) co_return;
  // A null value on failure makes kervo_de return -1 and _journal_contient return false, so the
  // check fails without a special case.
  const Json base4 = b4.ok && b4.d.contains("base") ? b4.d["base"] : Json(nullptr);
  const double kervo4 = kervo_de(base4);
  // The campaign must now write to a file named after the account key, separate from the file of
  // the offline base.
  const std::string fichier_compte = formater("compte_%s.json", R->cle_compte());
  _note("Compte créé à l'écran ; la base hors ligne est envoyée au compte et gardée par le serveur",
        propose && R->mode == "en_ligne" && !id_compte.empty() && C->fichier == fichier_compte &&
            std::abs(kervo4 - 1234.0) <= 40.0 && _journal_contient(base4, "marque du robot"),
        formater("(compte %s « %s », import proposé %s, kervo sur le serveur %.0f, marque retrouvée %s)", id_compte,
                 ident, oui(propose), kervo4, oui(_journal_contient(base4, "marque du robot"))));
  co_await _reel(0.8);
  if (BaseArriere* B = ecran_base()) B->_maj();
  co_await capture("serveur_base_chargee_depuis_serveur");

  // 7. Déconnexion, la base envoyée d'abord.
  if (perdu()) co_return;
  // Buildings, unit count and kervo are copied before leaving, to be compared in section 8 with
  // what comes back from the server.
  const double kervo7 = C->ressources["kervo"];
  const std::map<std::string, int> batiments7 = C->batiments;
  const std::size_t unites7 = C->unites.size();
  C->noter("marque du robot : avant déconnexion");
  C->sauvegarder();
  R->file.envoi_auto = true;
  R->pousser_maintenant();
  // Both tests are needed: the queue may be empty while a sending is still in progress. Logging
  // out before the end of it could leave the last mark off the server.
  co_await _attendre_vrai([&R] { return R && R->file.file_vide() && !R->file.envoi_en_cours; }, 10.0);
  if (BaseArriere* B = ecran_base(); B && B->btn_liaison()) co_await _clic_bouton(*B->btn_liaison());
  co_await _reel(0.3);
  co_await capture("serveur_panneau_compte");
  if (BaseArriere* B = ecran_base())
    if (moteur::Controle* d = controle(B->panneau_compte().get(), "BoutonDeconnexion")) co_await _clic_bouton(*d);
  E = co_await _scene_connexion();
  if (!E) {
    _note(N[4], false, "(l'écran de connexion n'est pas revenu après la déconnexion)");
    _arret("l'écran de connexion n'est pas revenu après la déconnexion");
    co_return;
  }

  // 8. Mauvais mot de passe, puis le bon : la base revient du serveur.
  if (moteur::Controle* c = controle(E.get(), "ChampIdentifiant")) co_await _taper_champ(*c, ident);
  if (moteur::Controle* c = E ? controle(E.get(), "ChampMotDePasse") : nullptr)
    co_await _taper_champ(*c, "clef-fausse-vraiment");
  if (moteur::Controle* b = E ? controle(E.get(), "BoutonConnexion") : nullptr) co_await _clic_bouton(*b);
  // The refusal is recognised by the word "incorrect" in the status label; changing that message
  // means changing this check.
  const bool refus = co_await _attendre_vrai([&] { return E && etat_txt().find("incorrect") != std::string::npos; }, 10.0);
  co_await capture("serveur_mauvais_mot_de_passe");
  // Les réglages du serveur ouverts sous l'erreur, quand le joueur en a besoin : tout dans la fenêtre, au-dessus
  // du pied.
  if (moteur::Controle* b = E ? controle(E.get(), "BoutonReglages") : nullptr) {
    co_await _clic_bouton(*b);
    co_await _reel(0.3);
    co_await capture("serveur_reglages_apres_erreur");
    // The check starts from the existence of the footer, without which there is no limit to
    // measure against. Each control must then end at or above the footer's top edge: with a footer
    // at y = 680, a control at 600 that is 40 high ends at 640 and passes, while one at 650 ends
    // at 690 and is listed in hors.
    bool tient = E && E->lbl_pied;
    float pied = 0.0f;
    if (tient) pied = E->lbl_pied->rect_global().position.y;
    const float hauteur = moteur::Controle::taille_vue_courante().y;
    std::string hors;
    for (const char* n : {"ChampAdresse", "BoutonAdresse", "BoutonTester", "LblEtat"}) {
      const moteur::Controle* c = E ? controle(E.get(), n) : nullptr;
      const bool ok = c && visible(c) && c->rect_global().position.y + c->rect_global().taille.y <= pied &&
                      pied < hauteur;
      if (!ok) hors += std::string(hors.empty() ? "" : ", ") + n;
      tient = tient && ok;
    }
    _note("Réglages du serveur ouverts sous une erreur : adresse, « Enregistrer l'adresse » et « Tester la "
          "liaison » dans la fenêtre, le pied dessous",
          tient, hors.empty() ? "" : formater("(hors de la fenêtre ou sous le pied : %s)", hors));
    // The settings are closed again so that the form is back at rest before the right password is
    // typed.
    if (moteur::Controle* b2 = E ? controle(E.get(), "BoutonReglages") : nullptr) co_await _clic_bouton(*b2);
    co_await _reel(0.3);
  }
  // The identifier typed before the refusal is left as it is; the password alone is replaced.
  if (moteur::Controle* c = E ? controle(E.get(), "ChampMotDePasse") : nullptr) co_await _taper_champ(*c, mdp);
  const std::uint64_t id_connexion2 = a.id_ecran_courant();
  if (moteur::Controle* b = E ? controle(E.get(), "BoutonConnexion") : nullptr) co_await _clic_bouton(*b);
  const std::string statut8 = etat_txt();
  if (!co_await _attendre_base(id_connexion2)) {
    _note(N[4], false, formater("(refus %s ; la base n'est pas venue : %s)", oui(refus), E ? etat_txt() : statut8));
    _arret("la connexion n'a pas abouti");
    co_return;
  }
  if (perdu()) co_return;
  C->accel = 0.0;
  R->file.envoi_auto = false;
  // The buildings are compared one by one with their values, the units by their number alone.
  const bool memes = C->batiments == batiments7 && C->unites.size() == unites7;
  const double kervo8 = C->ressources["kervo"];
  const bool marque8 = _journal_contient(C->donnees(), "avant déconnexion");
  _note("Déconnexion, mauvais mot de passe refusé, puis connexion : la base est rechargée depuis le serveur",
        refus && memes && std::abs(kervo8 - kervo7) <= 40.0 && marque8 &&
            moteur::json_texte(R->compte, "id") == id_compte,
        formater("(refus %s, bâtiments et unités identiques %s, kervo %.0f / %.0f, marque %s)", oui(refus), oui(memes),
                 kervo8, kervo7, oui(marque8)));
  co_await capture("serveur_base_rechargee");

  // 9. Le temps hors ligne, compté par l'horloge du serveur.
  if (perdu()) co_return;
  C->sauvegarder();
  // An explicit sending, as automatic sending is off: it gives the server a recent base from which
  // to count the absence. t0 is read after it, so that the time gained is measured from that
  // point.
  const ReponseServeur s0 = co_await R->envoyer_base(C->donnees());
  if (perdu()) co_return;
  double t0 = C->temps_base;
  const ReponseServeur h = co_await _essai_serveur("/v1/essai/horloge", champ_json("avance_s", 1200));
  ReponseServeur b9 = co_await R->charger_base();
  if (perdu()) co_return;
  // An absent field gives -1, which fails the range test, while the lower bound of 0 keeps that
  // value from being applied as a negative absence. With 1,200 s added and 3 s of real delay, the
  // absence is 1,203 s and temps_base should grow by as much; the windows leave room for slow
  // requests.
  const double absent9 = moteur::json_reel(b9.d, "absent_s", -1.0);
  if (b9.ok && b9.d.contains("base") && b9.d["base"].is_object())
    C->charger_depuis_serveur(b9.d["base"], std::max(0.0, absent9));
  const double gagne9 = C->temps_base - t0;
  const std::string dernier9 = C->journal.empty() ? "" : C->journal.back();
  _note("Temps hors ligne compté par l'horloge du serveur (horloge d'essai avancée de 20 min)",
        s0.ok && h.ok && absent9 >= 1199.0 && absent9 <= 1230.0 && gagne9 >= 1195.0 && gagne9 <= 1235.0 &&
            dernier9.find("20 min") != std::string::npos,
        formater("(absence mesurée par le serveur %.0f s, temps de la base +%.0f s, journal « %s »)", absent9, gagne9,
                 dernier9));

  // 10. L'heure de l'appareil reculée de 10 h dans la sauvegarde : rien de gagné.
  Json recule = C->donnees();
  // 36,000 s is 10 h. If the absence were counted from this date the base would gain about that
  // much; the check accepts less than 30 s.
  recule["horodatage"] = moteur::Horloges::unix() - 36000.0;
  const ReponseServeur s6 = co_await R->envoyer_base(recule);
  if (perdu()) co_return;
  t0 = C->temps_base;
  const ReponseServeur b10 = co_await R->charger_base();
  if (perdu()) co_return;
  if (b10.ok && b10.d.contains("base") && b10.d["base"].is_object())
    C->charger_depuis_serveur(b10.d["base"], std::max(0.0, moteur::json_reel(b10.d, "absent_s", 0.0)));
  const double gagne10 = C->temps_base - t0;
  _note("Heure de l'appareil reculée de 10 h dans la sauvegarde : aucun temps hors ligne gagné",
        s6.ok && gagne10 < 30.0, formater("(envoi %s, temps de la base +%.0f s)", s6.ok ? "accepté" : s6.message, gagne10));
  // The campaign was reloaded under a screen already displayed, so the buildings and the figures
  // are refreshed by hand.
  if (BaseArriere* B = ecran_base()) {
    B->_maj_batiments(true);
    B->_maj();
  }

  // 11. Sauvegardes truquées : au-dessus de l'entrepôt, puis un gain impossible en 2 s.
  const double reel = C->ressources["kervo"];
  const double plein = C->stock_max("kervo");
  // The changes are made on a copy of the data. The campaign keeps its real amount, which stays
  // the reference for the final comparison.
  Json trop = C->donnees();
  trop["ressources"]["kervo"] = 5.0 * plein;
  const ReponseServeur r7 = co_await R->envoyer_base(trop);
  if (perdu()) co_return;
  Json vite = C->donnees();
  // Kept one unit under the capacity, so that the limit of the warehouse cannot be what causes the
  // refusal: with 1,234 in stock and a capacity of 5,000 the amount sent is 1,684; with a capacity
  // of 1,500 it is 1,499.
  const double force = std::min(reel + 450.0, plein - 1.0);
  vite["ressources"]["kervo"] = force;
  // The claimed time moves forward by 2 s, which makes the gain one that the server has to judge
  // against two seconds of production.
  vite["temps_base"] = C->temps_base + 2.0;
  const ReponseServeur r8 = co_await R->envoyer_base(vite);
  // Read without loading it into the campaign: it serves to show that neither refused base
  // replaced the one held by the server.
  const ReponseServeur b11 = co_await R->charger_base();
  if (perdu()) co_return;
  const double kervo11 = kervo_de(b11.ok && b11.d.contains("base") ? b11.d["base"] : Json(nullptr));
  _note(formater("Sauvegardes truquées refusées par le serveur (kervo au-dessus de l'entrepôt ; +%.0f kervo en 2 s) ; "
                 "la base du serveur reste intacte",
                 force - reel),
        r7.code == 422 && r7.message.find("capacité") != std::string::npos && r8.code == 422 &&
            r8.message.find("kervo") != std::string::npos && std::abs(kervo11 - reel) <= 1.0,
        formater("(1 : %d « %s » ; 2 : %d « %s » ; kervo sur le serveur %.0f)", r7.code, r7.message, r8.code, r8.message,
                 kervo11));

  // 12. Les Lingots tenus par le serveur : un solde trafiqué ignoré, une reconstitution débitée.
  const ReponseServeur l0 = co_await R->lingots_serveur();
  if (perdu()) co_return;
  const std::int64_t b0 = moteur::json_entier(l0.d, "solde", -1);
  Json triche = C->donnees();
  // Changed in the copy that is sent, not in the running game, whose own balance is compared
  // later.
  triche["lingots_test"] = 99999;
  (void)co_await R->envoyer_base(triche);
  const ReponseServeur b12 = co_await R->charger_base();
  if (perdu()) co_return;
  // The balance must be right both inside the base and beside it in the answer. The defaults
  // differ, -1 for b0 and -2 for the second reading, so two missing fields do not pass for equal
  // balances.
  const bool ignores = b12.ok && b12.d.contains("base") && b12.d["base"].is_object() &&
                       moteur::json_entier(b12.d["base"], "lingots_test", -1) == b0 &&
                       moteur::json_entier(b12.d, "lingots", -2) == b0;
  auto perdre = [this] {
    // Adds one lost place in the "appui" category, then adjusts the grid to match. This is what
    // gives the reconstitution button something to restore.
    C->perdus["appui"].push_back(Campagne::RECUP_EMPLACEMENT);
    C->_ajuster_grille();
  };
  auto reconstitution = [this]() -> moteur::Controle* {
    BaseArriere* B = ecran_base();
    return B ? controle(B->panneau_grille().get(), "BoutonReconstitutionLingots") : nullptr;
  };
  perdre();
  if (BaseArriere* B = ecran_base(); B && B->btn_grille()) co_await _clic_bouton(*B->btn_grille());
  co_await _reel(0.5);
  if (moteur::Controle* b = reconstitution()) co_await _clic_bouton(*b);
  // The end of the purchase is seen from its effect, the return of the lost place, and not from
  // the click itself.
  co_await _attendre_vrai([this] { return C && C->nb_perdus() == 0; }, 8.0);
  co_await _reel(0.3);
  co_await capture("serveur_lingots_debites");
  const ReponseServeur l1 = co_await R->lingots_serveur();
  if (perdu()) co_return;
  const std::int64_t b1 = moteur::json_entier(l1.d, "solde", -1);
  Json mvt = Json::object();
  // The emptiness test comes before back(), which is undefined on an empty array. The last
  // movement is taken as that of the purchase; with none, the amount is 0 and the reason empty,
  // and the check fails.
  if (l1.d.contains("mouvements") && l1.d["mouvements"].is_array() && !l1.d["mouvements"].empty())
    mvt = l1.d["mouvements"].back();
  const std::int64_t montant = moteur::json_entier(mvt, "montant", 0);
  const std::string motif = moteur::json_texte(mvt, "motif");
  _note("Dépense de Lingots débitée par le serveur (Doctrine de reconstitution, 60, inscrite au registre) ; Lingots "
        "trafiqués dans la base ignorés",
        ignores && b0 >= 60 && C->nb_perdus() == 0 && b1 == b0 - 60 && C->lingots_test == b0 - 60 && montant == -60 &&
            motif.find("reconstitution") != std::string::npos,
        formater("(solde %d → %d, jeu %d, registre « %s %d », Lingots trafiqués ignorés %s)", b0, b1, C->lingots_test,
                 motif, montant, oui(ignores)));

  // 13. Solde ramené à 40 : la dépense est refusée, même si le jeu trafiqué affiche 999.
  (void)co_await _essai_serveur("/v1/essai/crediter",
                                champ_json("montant", 40 - (b0 - 60), "motif", "robot : solde ramené à 40"));
  // The credit sent above is a difference: with b0 at 300 the account holds 240 after the
  // purchase, so 40 − 240 = −200 is sent to bring the balance to 40.
  if (perdu()) co_return;
  // The game is made to show more than the price of 60, so that a shortage known to the client is
  // not what stops the purchase: the refusal has to come from the server.
  C->lingots_test = 999;
  perdre();
  // perdre() changes the campaign but does not redraw the panel; it is filled again here so that
  // the button reflects the new loss.
  if (BaseArriere* B = ecran_base()) B->_remplir_grille();
  co_await _reel(0.5);
  if (moteur::Controle* b = reconstitution()) co_await _clic_bouton(*b);
  // The refusal is recognised by the game's balance coming back from 999 to the 40 of the server.
  // The lost place must still be there afterwards.
  co_await _attendre_vrai([this] { return C && C->lingots_test == 40; }, 8.0);
  co_await _reel(0.3);
  const std::string messages13 = ecran_base() ? _texte_messages(*ecran_base()) : "";
  co_await capture("serveur_lingots_refuses");
  const ReponseServeur l2 = co_await R->lingots_serveur();
  if (perdu()) co_return;
  _note("Dépense refusée par le serveur quand le solde manque (le jeu trafiqué affichait 999 Lingots)",
        C->nb_perdus() == 1 && C->lingots_test == 40 && moteur::json_entier(l2.d, "solde", -1) == 40 &&
            messages13.find("insuffisants") != std::string::npos,
        formater("(emplacements perdus %d, solde serveur %d, jeu %d, message « %s »)", C->nb_perdus(),
                 moteur::json_entier(l2.d, "solde", -1), C->lingots_test, messages13.substr(0, 120)));
  if (BaseArriere* B = ecran_base(); B && B->panneau_grille()) B->panneau_grille()->cacher();
  // The losses created for the two purchases are removed before the base is saved and the next
  // account is opened.
  for (auto& [cat, l] : C->perdus) l.clear();
  C->_ajuster_grille();

  // 14. Invité : un nouveau secret d'appareil, un nouveau compte, une base neuve.
  R->file.vider_session();
  C->sauvegarder();
  R->file.envoi_auto = true;
  R->pousser_maintenant();
  co_await _attendre_vrai([&R] { return R && R->file.file_vide() && !R->file.envoi_en_cours; }, 10.0);
  if (BaseArriere* B = ecran_base(); B && B->btn_liaison()) co_await _clic_bouton(*B->btn_liaison());
  co_await _reel(0.3);
  if (BaseArriere* B = ecran_base())
    if (moteur::Controle* d = controle(B->panneau_compte().get(), "BoutonDeconnexion")) co_await _clic_bouton(*d);
  E = co_await _scene_connexion();
  if (!E || !R || !C) {
    _note(N[10], false, "(écran de connexion absent)");
    _arret("l'écran de connexion n'est pas revenu avant l'invité");
    co_return;
  }
  // Done before the guest button is clicked, and saved at once; a device secret left in place
  // could lead back to an earlier guest account.
  R->appareil.clear();
  R->enregistrer_config();
  const std::uint64_t id_connexion3 = a.id_ecran_courant();
  if (moteur::Controle* b = controle(E.get(), "BoutonInvite")) co_await _clic_bouton(*b);
  // The choice box is not required: if it does not appear the scenario goes straight on to wait
  // for the base. When it does, the new base is chosen rather than the import, since the faction
  // panel is expected next.
  const bool choix14 = co_await _attendre_vrai([&E] { return E && E->boite_choix && E->boite_choix->visible(); }, 15.0);
  if (choix14)
    if (moteur::Controle* b = E ? controle(E.get(), "BoutonNouvelleBase") : nullptr) co_await _clic_bouton(*b);
  const std::string statut14 = etat_txt();
  if (!co_await _attendre_base(id_connexion3)) {
    _note(N[10], false, formater("(la base de l'invité n'est pas venue : %s)", E ? etat_txt() : statut14));
    _arret("le compte invité n'a pas été créé");
    co_return;
  }
  bool faction_vue = false;
  // Seeing this panel is part of the proof that the base is new. The faction chosen here, "arvel",
  // is then looked for in the server's copy after the account has been attached.
  if (BaseArriere* B = ecran_base(); B && B->panneau_faction() && B->panneau_faction()->visible()) {
    faction_vue = true;
    const std::uint64_t id_base = a.id_ecran_courant();
    auto it = B->boutons_faction().find("arvel");
    if (it != B->boutons_faction().end() && it->second) co_await _clic_bouton(*it->second);
    co_await _attendre_base(id_base);
  }
  if (perdu()) co_return;
  // Both values are read before the attachment, because R->compte is what changes then: the id has
  // to stay the same while the guest flag has to go.
  const std::string id_invite = moteur::json_texte(R->compte, "id");
  const bool etait_invite = moteur::json_booleen(R->compte, "invite");
  co_await _reel(1.0);
  if (BaseArriere* B = ecran_base()) B->_maj();
  co_await capture("serveur_invite");
  co_await _attendre_vrai(
      [&R] { return R && R->file.file_vide() && !R->file.envoi_en_cours && R->envois_reussis > 0; }, 15.0);

  // 15. Le compte invité rattaché à un identifiant : même compte, même base à la connexion.
  if (BaseArriere* B = ecran_base(); B && B->btn_liaison()) co_await _clic_bouton(*B->btn_liaison());
  co_await _reel(0.3);
  bool champs = false;
  if (BaseArriere* B = ecran_base()) {
    moteur::Controle* ci = controle(B->panneau_compte().get(), "ChampRattacherId");
    moteur::Controle* cm = controle(B->panneau_compte().get(), "ChampRattacherMdp");
    champs = ci && cm;
    if (champs) {
      // Typing in the first field suspends the coroutine, so the second one is held by a weak link
      // and tested before use.
      moteur::Lien<moteur::Controle> lm = cm;
      co_await _taper_champ(*ci, lie);
      if (lm) co_await _taper_champ(*lm, mdp_lie);
      co_await capture("serveur_rattacher");
      if (BaseArriere* B2 = ecran_base())
        if (moteur::Controle* b = controle(B2->panneau_compte().get(), "BoutonRattacher")) co_await _clic_bouton(*b);
    }
  }
  // The default for the guest flag is true: an account without that field is not taken for an
  // attached one.
  const bool rattache =
      co_await _attendre_vrai([&R] { return R && !moteur::json_booleen(R->compte, "invite", true); }, 10.0);
  if (BaseArriere* B = ecran_base(); B && B->panneau_compte()) B->panneau_compte()->cacher();
  if (perdu()) co_return;
  // The token is set aside and cleared so that the new connection rests on the identifier and
  // password alone. It is put back below if that connection fails, so that section 16 still has a
  // session to work with.
  const std::string garde_jeton = R->jeton;
  R->jeton.clear();
  const ReponseServeur cx = co_await R->connexion(lie, mdp_lie);
  if (perdu()) co_return;
  const ReponseServeur b15 = co_await R->charger_base();
  if (perdu()) co_return;
  const std::string faction15 = b15.ok && b15.d.contains("base") && b15.d["base"].is_object()
                                    ? moteur::json_texte(b15.d["base"], "faction", "aucune")
                                    : "aucune";
  _note("Jouer en invité (compte lié à l'appareil, base neuve), puis rattacher à un identifiant : même compte et même "
        "base à la connexion",
        etait_invite && !id_invite.empty() && id_invite != id_compte && faction_vue && champs && rattache && cx.ok &&
            moteur::json_texte(R->compte, "id") == id_invite && faction15 == "arvel",
        formater("(invité %s %s, choix de faction %s, rattaché « %s » %s, connexion %s, base %s)", id_invite,
                 oui(etait_invite), oui(faction_vue), lie, oui(rattache), cx.ok ? "ok" : cx.message, faction15));
  if (!cx.ok || R->jeton.empty()) R->jeton = garde_jeton;

  // 16. Coupure du serveur : le jeu continue, la liaison revient, la base part sans perte.
  R->file.envoi_auto = true;
  C->accel = 1.0;
  // The queue is emptied before the cut, so the mark written next is what remains to be sent when
  // the outage begins.
  co_await _attendre_vrai([&R] { return R && R->file.file_vide() && !R->file.envoi_en_cours; }, 10.0);
  const ReponseServeur cp = co_await _essai_serveur("/v1/essai/coupure", champ_json("secondes", 8));
  if (perdu()) co_return;
  // Written once the outage has been requested: finding this line on the server at the end shows
  // that the base saved in the meantime did arrive.
  C->noter("marque du robot : pendant la coupure");
  C->sauvegarder();
  R->pousser_maintenant();
  const bool coupee = co_await _attendre_vrai([&R] { return R && R->liaison() == "coupee"; }, 10.0);
  co_await _reel(0.5);
  const std::string messages16 = ecran_base() ? _texte_messages(*ecran_base()) : "";
  const std::string pastille =
      ecran_base() && ecran_base()->btn_liaison() ? ecran_base()->btn_liaison()->texte() : "";
  // The reference for "the game goes on": temps_base is read while the link is seen as cut and
  // must be greater once the link is back.
  const double t16 = C ? C->temps_base : 0.0;
  co_await capture("serveur_liaison_coupee");
  // Le retour attendu 40 s au plus : la liaison revenue, la file vide, rien en vol. Le message « rétablie » se
  // lit dès que la liaison revient (il passe avec le temps, et l'envoi de la base qui suit peut être long) :
  // le fil est relu à chaque sonde où la liaison est là, celui qui le dit est gardé.
  std::string messages16b;
  const bool revenue = co_await _attendre_vrai(
      [this, &R, &messages16b] {
        if (!R || R->liaison() != "ok") return false;
        // Once a reading contains "rétablie" it is no longer replaced, so the message may fade
        // from the feed while the queue finishes emptying.
        if (messages16b.find("rétablie") == std::string::npos)
          if (BaseArriere* B = ecran_base()) messages16b = _texte_messages(*B);
        return R->file.file_vide() && !R->file.envoi_en_cours;
      },
      40.0);
  co_await _reel(0.5);
  const bool continue16 = C && C->temps_base > t16;
  co_await capture("serveur_liaison_retablie");
  if (perdu()) co_return;
  // The base is read from the server once more, because an empty local queue does not by itself
  // show what the server has kept.
  const ReponseServeur b16 = co_await R->charger_base();
  if (perdu()) co_return;
  moteur::journal(formater("robot : après la coupure, temps de la base %.1f → %.1f, messages « %s »", t16, C->temps_base,
                           messages16b));
  const bool marque16 = _journal_contient(b16.ok && b16.d.contains("base") ? b16.d["base"] : Json(nullptr),
                                          "pendant la coupure");
  _note("Coupure du serveur (8 s) : message clair, le jeu continue, reconnexion automatique, la base part sans perte",
        cp.ok && coupee && messages16.find("coupée") != std::string::npos &&
            pastille.find("coupée") != std::string::npos && revenue && continue16 &&
            messages16b.find("rétablie") != std::string::npos && marque16,
        formater("(coupée %s, pastille « %s », message « %s », revenue %s, marque sur le serveur %s)", oui(coupee),
                 pastille, messages16.substr(0, 90), oui(revenue), oui(marque16)));

  // 17.
  R->robot_connexion = false;
}

}  // namespace jeu
