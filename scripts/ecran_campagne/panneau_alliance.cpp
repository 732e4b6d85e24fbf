/*
 * Rebuilds the content of the alliance panel from the alliance record held by `Theatre`, and
 * carries the player's alliance requests through to their outcome. A fill saves what was typed,
 * the focus and the scroll position, empties the box, builds either the view of a player without
 * an alliance or that of a member, then puts the saved state back. Buttons start a `Theatre`
 * request and hand it to the screen's `action_alliance`; the coroutines here wait for the reply,
 * announce it and, for an accepted alliance action, ask for the panel to be refilled. Nothing is
 * decided locally: the server's reply settles each request. Callbacks and coroutines hold the
 * screen through a link and test it again before use, because it may close in the meantime.
 */
#include "scripts/ecran_campagne/panneau_alliance.h"

#include <map>

#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecran_campagne/carte_secteurs.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/theatre.h"

namespace jeu {

using moteur::formater;

namespace {

// Start of a refusal text that `raison_message` cuts off, since `envoyer` puts its own « Message
// refusé : » in front and the words would otherwise appear twice.
constexpr const char* PREFIXE_REFUS = "message refusé : ";

// Un champ de saisie d'une ligne, de cette indication et de cette longueur au plus.
std::unique_ptr<moteur::ChampTexte> champ(const std::string& nom, const std::string& indication, int max, float largeur) {
  auto c = std::make_unique<moteur::ChampTexte>(nom);
  c->regler_indication(indication);
  c->regler_longueur_max(max);
  c->regler_taille_min({largeur, 46.0f});
  return c;
}

// Une rangée de boutons.
std::unique_ptr<moteur::BoiteH> rangee(const std::string& nom) {
  auto r = std::make_unique<moteur::BoiteH>(nom);
  r->regler_separation(6);
  return r;
}

}  // namespace

// --- Textes ---

std::string PanneauAlliance::ligne_invitation(const InvitationAlliance& inv) {
  // The plural mark appears from two members up: 1 gives « 1 membre », 2 gives « 2 membres ». The
  // sigle is capped at 8 when made displayable.
  return formater("Invitation : [%s] %s (chef %s, %d membre%s)", texte_affichable(inv.sigle, 8),
                  texte_affichable(inv.nom), texte_affichable(inv.chef_nom), inv.membres, inv.membres > 1 ? "s" : "");
}

// The star marks the chief and the bullet everyone else; the suffix depends on `moi` alone, so a
// chief looking at their own row gets both the star and « (vous) ».
std::string PanneauAlliance::ligne_membre(const MembreAlliance& m) {
  return std::string(m.chef ? "★ " : "• ") + texte_affichable(m.nom) + (m.moi ? " (vous)" : "");
}

// Shifts the message time by `decalage` seconds and keeps the time of day. With t = 3600 and a
// shift of −7200, the sum is −3600; the remainder is still −3600, adding 86400 gives 82800, and
// the line starts with « 23:00 ». A single `%` would leave a negative hour here.
std::string PanneauAlliance::ligne_message(const MessageAlliance& m, std::int64_t decalage) {
  // L'heure du jour, positive même avant 1970 ou sous un décalage négatif.
  const std::int64_t jour = ((m.t + decalage) % 86400 + 86400) % 86400;
  // Un avis du serveur n'a pas d'auteur : il se dit du serveur, jamais avec un nom vide.
  std::string auteur = texte_affichable(m.nom);
  // Both conditions count: a notice that does carry a name keeps it, and a player's message with
  // an empty name is not passed off as the server's.
  if (auteur.empty() && est_avis(m)) auteur = AUTEUR_AVIS;
  return formater("%02d:%02d %s : %s", jour / 3600, jour / 60 % 60, auteur,
                  texte_affichable(m.texte, static_cast<std::size_t>(MESSAGE_MAX)));
}

// The test is on the account, not on the name. It drives both the replacement author in
// `ligne_message` and the secondary colour in the list, so the two stay in agreement.
bool PanneauAlliance::est_avis(const MessageAlliance& m) { return m.compte.empty(); }

// Removes the prefix only where it opens the text: « message refusé : trop long » becomes « trop
// long », while a reason worded otherwise comes back unchanged.
std::string PanneauAlliance::raison_message(const std::string& message) {
  const std::string p = PREFIXE_REFUS;
  return message.rfind(p, 0) == 0 ? message.substr(p.size()) : message;
}

// --- Remplissage ---

void PanneauAlliance::remplir(EcranCampagne& e) {
  moteur::BoiteV* b = e.boite_alliance.get();
  Theatre* t = e.theatre();
  // Leaves before anything is emptied, so the panel keeps its present content when the service is
  // not there.
  if (!b || !t) return;
  // Ce que le joueur a tapé, le champ où il tape et l'endroit où il lit passent d'un remplissage à l'autre.
  static constexpr const char* CHAMPS[] = {"ChampNomAlliance", "ChampSigle", "ChampInviter"};
  // Holds the fields present at this moment, by component name; which ones exist depends on the
  // view built by the previous fill.
  std::map<std::string, std::string> tapes;
  std::string focus;
  for (const char* n : CHAMPS)
    if (auto* c = dynamic_cast<moteur::ChampTexte*>(b->trouver_descendant(n))) {
      tapes[n] = c->texte();
      if (c->a_focus()) focus = n;
    }
  const float lu = e.defile_alliance ? e.defile_alliance->defilement_v() : 0.0f;
  // Counted before the list is emptied further down; the comparison after the refill needs the old
  // number.
  const std::size_t messages_avant = e.liste_messages ? e.liste_messages->nombre_enfants() : 0;
  const float lu_messages = e.defile_messages ? e.defile_messages->defilement_v() : 0.0f;
  // Everything to be kept must have been read by now, as the fields found above belong to this
  // box.
  EcranCampagne::_vider(b);
  // Avant la première fiche : hors d'une alliance, sans invitation.
  const FicheAlliance fiche = t->fiche_alliance.value_or(FicheAlliance{});
  const bool membre = fiche.alliance.has_value();
  // The message list, the message line and the leave button are not rebuilt with the box: they
  // outlive each fill and are merely shown or hidden.
  if (e.defile_messages) e.defile_messages->regler_visible(membre);
  if (e.ligne_message) e.ligne_message->regler_visible(membre);
  if (e.btn_quitter_alliance) e.btn_quitter_alliance->regler_visible(membre);
  moteur::Lien<EcranCampagne> le(&e);
  const auto taille = static_cast<float>(EcranCampagne::TACTILE);

  if (!membre) {
    b->ajouter(e._lbl("Alliance", 19, ThemeJeu::BLEU));
    b->ajouter(e._lbl("Vous n'êtes dans aucune alliance. Une alliance aide (carte partagée, messages, délégation) mais "
                      "n'est jamais obligatoire : seul, vous jouez aussi.",
                      14, ThemeJeu::DOUX, LARGEUR));
    for (const InvitationAlliance& inv : fiche.invitations) {
      b->ajouter(e._lbl(ligne_invitation(inv), 15, ThemeJeu::TEXTE, LARGEUR));
      // Copied for the callbacks, which run long after this fill: `inv` refers to the local
      // `fiche`, gone when the method returns.
      const std::string id = inv.id;
      const std::string sigle = texte_affichable(inv.sigle, 8);
      auto r = rangee("RangeeInvitation");
      r->ajouter(e._bouton("Accepter", [le, id, sigle] {
        if (EcranCampagne* s = le.get(); s && s->theatre())
          s->action_alliance(s->theatre()->accepter(id), formater("Vous rejoignez [%s]", sigle));
      }, {0.0f, taille}, "BoutonAccepter"));
      r->ajouter(e._bouton("Refuser", [le, id] {
        if (EcranCampagne* s = le.get(); s && s->theatre())
          s->action_alliance(s->theatre()->refuser(id), "Invitation refusée");
      }, {0.0f, taille}, "BoutonRefuser"));
      b->ajouter(std::move(r));
    }
    // An account without an identifier gets the explanation instead of the form, so the two
    // creation fields do not exist then and `_rendre` skips any text saved for them.
    if (fiche.invite) {
      b->ajouter(e._lbl("Pour créer une alliance, donnez d'abord un identifiant à votre compte (base arrière, pastille "
                        "« En ligne »).",
                        14, ThemeJeu::ORANGE, LARGEUR));
    } else {
      // Les longueurs ne sont bornées que par les champs : le serveur juge le reste, et son refus est dit.
      b->ajouter(e._lbl("Créer une alliance (10 joueurs au plus) :", 15, ThemeJeu::DOUX));
      moteur::Lien<moteur::ChampTexte> nom = b->ajouter(champ("ChampNomAlliance", "Nom (3 à 24 caractères)", NOM_MAX, LARGEUR));
      moteur::Lien<moteur::ChampTexte> sigle = b->ajouter(champ("ChampSigle", "Sigle (2 à 4 lettres)", SIGLE_MAX, LARGEUR));
      // The two fields are held by links because the next fill replaces them. No field to empty is
      // named: once the creation succeeds the player is a member, and the form is not built again.
      b->ajouter(e._bouton("Créer l'alliance", [le, nom, sigle] {
        EcranCampagne* s = le.get();
        if (!s || !s->theatre() || !nom || !sigle) return;
        s->action_alliance(s->theatre()->creer_alliance(nom->texte(), sigle->texte()), "Alliance créée");
      }, {0.0f, taille}, "BoutonCreerAlliance"));
    }
    // Has to follow the creation of the fields, which it looks up by name.
    _rendre(e, tapes, focus, lu);
    e._ajuster_defile(e.defile_alliance.get(), b);
    return;
  }

  // Refers into the local copy `fiche`, so it holds for the whole fill but must not be captured by
  // a callback; `membre` has established that the value exists.
  const AllianceJoueur& al = *fiche.alliance;
  const bool chef = al.suis_chef;
  b->ajouter(e._lbl(formater("[%s] %s", texte_affichable(al.sigle, 8), texte_affichable(al.nom)), 19, ThemeJeu::BLEU,
                    LARGEUR));
  b->ajouter(e._lbl(formater("Chef : %s · %d / %d membres", texte_affichable(al.chef_nom), al.membres.size(), al.max),
                    14, ThemeJeu::DOUX, LARGEUR));
  for (const MembreAlliance& m : al.membres) {
    auto r = rangee("RangeeMembre");
    auto l = e._lbl(ligne_membre(m), 15, ThemeJeu::TEXTE);
    // A long name is cut with an ellipsis rather than widening the row and pushing the chief's
    // buttons aside.
    l->regler_points_suspension(true);
    l->regler_taille_min({LARGEUR_MEMBRE, 0.0f});
    l->regler_drapeaux_v(moteur::TAILLE_CENTRE);
    r->ajouter(std::move(l));
    // The chief's own row has no buttons: one cannot name or exclude oneself from here.
    if (chef && !m.moi) {
      const std::string compte = m.compte;
      const std::string nom = texte_affichable(m.nom);
      auto nommer = e._bouton("Chef", [le, compte, nom] {
        if (EcranCampagne* s = le.get(); s && s->theatre())
          s->action_alliance(s->theatre()->nommer_chef(compte), formater("%s devient chef", nom));
      }, {0.0f, taille}, "BoutonNommerChef");
      nommer->regler_taille_police(15);
      r->ajouter(std::move(nommer));
      auto exclure = e._bouton("Exclure", [le, compte, nom] {
        if (EcranCampagne* s = le.get(); s && s->theatre())
          s->action_alliance(s->theatre()->exclure(compte), formater("%s exclu", nom));
      }, {0.0f, taille}, "BoutonExclure");
      exclure->regler_taille_police(15);
      r->ajouter(std::move(exclure));
    }
    b->ajouter(std::move(r));
  }
  if (chef) {
    auto r = rangee("RangeeInviter");
    moteur::Lien<moteur::ChampTexte> qui = r->ajouter(champ("ChampInviter", "Identifiant à inviter", IDENTIFIANT_MAX, 280.0f));
    r->ajouter(e._bouton("Inviter", [le, qui] {
      EcranCampagne* s = le.get();
      if (!s || !s->theatre() || !qui) return;
      const std::string ident = qui->texte();
      // The identifier leaves as typed; only the announcement uses a displayable form, capped at
      // 40. Naming the field has it emptied on success, otherwise the refill would put the invited
      // identifier back.
      s->action_alliance(s->theatre()->inviter(ident), formater("Invitation envoyée à %s", texte_affichable(ident, 40)),
                         "ChampInviter");
    }, {0.0f, taille}, "BoutonInviter"));
    b->ajouter(std::move(r));
    std::string attente;
    // The separator goes in front of every entry but the first: two invitees a and b give « a, b
    // », and with none the text stays empty and no label is added.
    for (const std::string& i : al.invites) attente += (attente.empty() ? "" : ", ") + texte_affichable(i);
    if (!attente.empty()) b->ajouter(e._lbl("Invités en attente : " + attente, 13, ThemeJeu::DOUX, LARGEUR));
  }
  // Les messages, à l'heure locale ; les avis du serveur en couleur secondaire.
  if (moteur::BoiteV* liste = e.liste_messages.get()) {
    EcranCampagne::_vider(liste);
    const std::int64_t decalage = EcranCampagne::_decalage_local();
    for (const MessageAlliance& m : al.messages) {
      auto l = e._lbl(ligne_message(m, decalage), 14, est_avis(m) ? ThemeJeu::DOUX : ThemeJeu::TEXTE, LARGEUR_MESSAGE);
      // Retour à la ligne à sa propre largeur, en deçà de la barre du défilement.
      l->regler_drapeaux_h(moteur::TAILLE_DEBUT);
      liste->ajouter(std::move(l));
    }
    // Une image plus tard, la liste a sa hauteur : un nouveau message se montre ; sans nouveau message, la liste
    // reste où le joueur lisait.
    moteur::Lien<moteur::Defilement> d = e.defile_messages;
    const bool nouveau = liste->nombre_enfants() != messages_avant;
    e.lancer([d, nouveau, lu_messages](moteur::FermetureTenue) -> moteur::Tache<> {
      co_await moteur::image_suivante();
      if (moteur::Defilement* x = d.get()) {
        if (nouveau)
          x->defiler_a_la_fin();
        else
          x->regler_defilement_v(lu_messages);
      }
    });
  }
  _rendre(e, tapes, focus, lu);
  e._ajuster_defile(e.defile_alliance.get(), b);
}

// Gives the saved texts back to the fields of the same name in the new content. A field that is no
// longer there is passed over, for example the creation fields once the player has joined an
// alliance. The focus returns to the field that had it, if it was rebuilt.
void PanneauAlliance::_rendre(EcranCampagne& e, const std::map<std::string, std::string>& tapes,
                              const std::string& focus, float lu) {
  moteur::BoiteV* b = e.boite_alliance.get();
  if (!b) return;
  for (const auto& [nom, texte] : tapes)
    if (auto* c = dynamic_cast<moteur::ChampTexte*>(b->trouver_descendant(nom))) {
      c->regler_texte(texte);
      if (nom == focus) c->prendre_focus();
    }
  // At the top there is nothing to restore: rebuilt content needs no delayed scroll.
  if (lu <= 0.0f) return;
  // Deux images plus tard : le défilement a sa hauteur ajustée et son contenu la sienne.
  moteur::Lien<moteur::Defilement> d = e.defile_alliance;
  e.lancer([d, lu](moteur::FermetureTenue) -> moteur::Tache<> {
    co_await moteur::image_suivante();
    co_await moteur::image_suivante();
    if (moteur::Defilement* x = d.get()) x->regler_defilement_v(lu);
  });
}

// --- Routines ---

moteur::Tache<> PanneauAlliance::action(moteur::Lien<EcranCampagne> e, moteur::Tache<ReponseServeur> requete,
                                        std::string succes, std::string vider) {
  // The link is read after the wait, not before, since the player may have left the screen while
  // the request was under way.
  const ReponseServeur r = co_await std::move(requete);
  EcranCampagne* s = e.get();
  if (!s) co_return;
  // A refusal changes nothing in the panel, so what was typed remains available for another try.
  if (!r.ok) {
    s->message(formater("Refusé : %s", r.message), ThemeJeu::ROUGE);
    co_return;
  }
  s->message(succes, ThemeJeu::VERT);
  // Must come before the update below: `remplir` saves the typed texts and gives them back, so a
  // field emptied too late would recover its old content.
  if (!vider.empty() && s->boite_alliance)
    if (auto* c = dynamic_cast<moteur::ChampTexte*>(s->boite_alliance->trouver_descendant(vider))) c->regler_texte("");
  s->_maj_alliance();
  // L'alliance change la carte partagée, les jetons et les délégations offertes : la vue est relue.
  if (Theatre* t = s->theatre()) t->lancer(t->rafraichir());
}

// Sends one message and reports a refusal without its repeated prefix. Unlike `action`, it neither
// refills the panel nor asks for the view again. The link is read a second time after the wait
// because the pointer obtained before it may no longer be valid.
moteur::Tache<> PanneauAlliance::envoyer(moteur::Lien<EcranCampagne> e, std::string texte) {
  EcranCampagne* s = e.get();
  if (!s || !s->theatre()) co_return;
  const ReponseServeur r = co_await s->theatre()->message(texte);
  if (!(s = e.get())) co_return;
  if (!r.ok) {
    // Le texte reste dans la ligne.
    s->message(formater("Message refusé : %s", raison_message(r.message)), ThemeJeu::ROUGE);
    co_return;
  }
  // La fiche de la réponse porte le message : `alliance_change` le met dans la liste.
  if (s->champ_message) s->champ_message->regler_texte("");
}

}  // namespace jeu
